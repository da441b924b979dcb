"""Drawing and sound modules behind scripts/make_assets.py."""
