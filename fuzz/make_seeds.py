#!/usr/bin/env python3
"""Writes the hand-made seeds of fuzz/corpus/: small valid inputs of every kind the readers take
and hostile ones (depth, sizes, numbers, truncation). The project's own files are copied beside
them by hand; run again after changing this file."""
import os
import struct
import wave
import zlib

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    os.makedirs(os.path.join(root, target), exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8", "surrogatepass")
    with open(os.path.join(root, target, name), "wb") as f:
        f.write(data)


# JSON that every JSON reader meets.
hostile_json = {
    "deep_array": "[" * 5000 + "]" * 5000,
    "deep_object": '{"a":' * 200 + "1" + "}" * 200,
    "big_number": '{"a": 1e400, "b": -1e400, "c": 123456789012345678901234567890}',
    "int_edges": '{"a": 2147483648, "b": -2147483649, "c": 18446744073709551616, "d": -0.0}',
    "bad_utf8": b'{"a": "\xff\xfe\xc3\x28", "\xed\xa0\x80": 1}',
    "escapes": '{"a": "\\u0000\\ud800\\udc00\\u001b[31m", "b": "\\ud800"}',
    "dup_keys": '{"a": 1, "a": "x", "a": [1]}',
    "truncated": '{"a": [1, 2, {"b": "c',
    "bom": b'\xef\xbb\xbf{"a": 1}',
    "not_object": '[1, "two", null, true, 3.5]',
    "empty": "",
}
for name, text in hostile_json.items():
    put("json", name + ".json", text)

put("appconfig", "wrong_types.json", '{"IsTestAd": "yes", "LogEnable": 1}')
put("appconfig", "extra.json", '{"IsTestAd": true, "LogEnable": false, "Other": {"x": [1]}}')
put("remoteconfig", "kept.json",
    '{"fetchTime": 1766580000.5, "values": {"Key": "kept", "LevelConfig": "[1,2,3]"}}')
put("remoteconfig", "kept_bad_time.json", '{"fetchTime": 1e300, "values": {"Key": 5}}')
put("remoteconfig", "values.json", '{"Key": "x", "Num": 5, "Obj": {"a": [1, {"b": null}]}}')
put("settings", "settings.json",
    '{"remoteconfig_url": "https://user:pw@example.invalid/c?k=v", "analytics_upload_url": "",'
    ' "sdk_privacy_url": 5, "adnet_sample_banner_id": "ca-app-pub", "flag": true, "n": -3}')
put("settings", "nested.json", '{"a": {"b": {"c": [1, 2, 3]}}, "big": 1e308}')
put("prefs", "store.json",
    '{"format": 1, "values": {"Level": {"int": 12}, "Sound": {"bool": true},'
    ' "Name": {"string": "x\\u0000y"}, "Volume": {"float": 0.5}}}')
put("prefs", "out_of_range.json",
    '{"format": 1, "values": {"Level": {"int": 1e20}, "F": {"float": 1e300},'
    ' "S": {"string": 5}, "X": {"nope": 1}, "Y": 3}}')
put("prefs", "old_format.json", '{"format": 99, "values": []}')
put("scene", "small.json",
    '{"objects": [{"name": "A", "position": [0, 1, 2], "rotation": [0, 0, 90], "scale": [1, 1, 1],'
    ' "components": [{"type": "SpriteRenderer", "sprite": "Sprites/apple"},'
    ' {"type": "Rigidbody2D"}, {"type": "Nope"}], "children": [{"name": "B", "template":'
    ' "Prefabs/Arrow"}]}]}')
put("scene", "bad_numbers.json",
    '{"objects": [{"name": "A", "position": [1e39, -1e39, 0], "scale": [0, 0, 0],'
    ' "components": [{"type": "Camera", "orthographicSize": -1e30}]}]}')
put("scene", "self_template.json",
    '{"objects": [{"name": "A", "template": "Scenes/Menu", "children": [{"template": ""}]}]}')
put("template", "small.json",
    '{"root": {"name": "R", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},'
    ' "components": [{"type": "Image", "sprite": "UI/icon_home"}, {"type": "Button",'
    ' "target": "Child"}], "children": [{"name": "Child", "template": "Prefabs/Blood"}]}}')
put("animator", "small.json",
    '{"states": [{"name": "a", "clip": {"length": 1e-30, "curves": []}}], "transitions":'
    ' [{"from": "a", "to": "b", "trigger": "t"}], "triggers": ["t", "t"]}')
put("manifest", "small.json",
    '{"sprites": {"a": {"file": "UI/a.png", "pivot": [0.5, 0.5], "ppu": 100,'
    ' "border": [1, 2, 3, 4]}, "b": {"file": "x", "scale": -1, "pivot": [1e400, 0]},'
    ' "c": {"file": ".", "ppu": 0}}}')


# Pictures: PNGs of each colour type and depth, interlaced, and headers past every limit.
def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, depth, colour, rows, interlace=0, extra=b""):
    head = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + extra +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


put("picture", "gray1.png", png(8, 2, 1, 0, b"\x00\xaa\x00\x55"))
put("picture", "palette.png",
    png(2, 2, 8, 3, b"\x00\x00\x01\x00\x01\x00", extra=chunk(b"PLTE", b"\xff\x00\x00\x00\xff\x00")))
put("picture", "rgba16.png", png(1, 1, 16, 6, b"\x00" + b"\x12\x34" * 4))
put("picture", "interlaced.png", png(3, 3, 8, 2, b"".join(b"\x00" + b"\x80" * 9 for _ in range(3)), 1))
put("picture", "huge_header.png", png(100000, 100000, 8, 6, b"\x00" * 16))
put("picture", "wide_header.png", png(4097, 1, 8, 6, b"\x00" * 16))
put("picture", "zero_size.png", png(0, 0, 8, 6, b""))
put("picture", "short_data.png", png(64, 64, 8, 6, b"\x00\x01"))
# A JPEG start with a frame of 20000 x 20000 and nothing after it.
put("picture", "huge_header.jpg",
    b"\xff\xd8\xff\xc0\x00\x11\x08\x4e\x20\x4e\x20\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xd9")


# Sounds: PCM of each width and channel count, then headers that lie.
def wav_pcm(name, width, channels, frames):
    path = os.path.join(root, "wav", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(22050)
        w.writeframes(bytes((i * 37) & 0xFF for i in range(frames * width * channels)))


wav_pcm("u8_mono.wav", 1, 1, 64)
wav_pcm("s16_stereo.wav", 2, 2, 64)
wav_pcm("s32_mono.wav", 4, 1, 16)


def riff(fmt_tag, channels, rate, bits, data, data_len=None, fmt_extra=b""):
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * block, block, bits) + fmt_extra
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" +
            struct.pack("<I", len(data) if data_len is None else data_len) + data)
    return b"RIFF" + struct.pack("<I", len(body)) + body


put("wav", "float32.wav", riff(3, 1, 44100, 32, struct.pack("<4f", 0.0, 1.0, -1.0, 2.0)))
put("wav", "mulaw.wav", riff(7, 1, 8000, 8, b"\x00\x7f\x80\xff"))
put("wav", "adpcm.wav", riff(2, 1, 8000, 4, b"\x00" * 64, fmt_extra=struct.pack("<HHH", 4, 32, 7)))
put("wav", "data_past_end.wav", riff(1, 2, 44100, 16, b"\x00" * 8, data_len=0x7FFFFFF0))
put("wav", "no_channels.wav", riff(1, 0, 44100, 16, b"\x00" * 8))
put("wav", "odd_frame.wav", riff(1, 2, 44100, 16, b"\x00" * 7))
put("wav", "rate_zero.wav", riff(1, 1, 0, 16, b"\x00" * 8))


# The cross-promotion catalogue (as the development server writes it) and its reply.
def wl_catalogue(ads):
    out = ['<?xml version="1.0" encoding="utf-8"?>\n<game>\n  <id>7</id>\n',
           "  <admobbannerid>sandbox-pub~1/3000000001</admobbannerid>\n",
           "  <admobfullid>sandbox-pub~1/3000000002</admobfullid>\n  <unityid>1000002</unityid>\n",
           "  <chartboostappid>5f0c</chartboostappid>\n  <chartboostappsign>s</chartboostappsign>\n",
           "  <MenuShowPos>25,25</MenuShowPos>\n  <PlayShowPos>0,410</PlayShowPos>\n  <ads>\n"]
    for i in range(ads):
        out.append("    <ad><adtype>%d</adtype><name>G%d</name><package>com.x.g%d</package>"
                   "<img>http://127.0.0.1:1/pictures/g%d.png</img><filename>g%d.png</filename>"
                   "<MenuShow>True</MenuShow><StoreShow>false</StoreShow><PlayShow>true</PlayShow>"
                   "<ExitShow>true</ExitShow><showinterval>180</showinterval>"
                   "<showcount>2</showcount></ad>\n" % (i % 2, i, i, i, i))
    out.append("  </ads>\n</game>\n")
    return "".join(out)


put("wlcatalogue", "catalogue.xml", wl_catalogue(3))
put("wlcatalogue", "many_ads.xml", wl_catalogue(210))
put("wlcatalogue", "bad_values.xml",
    "<game><id>99999999999</id><MenuShowPos>1e9,-5</MenuShowPos><ads><ad><filename>../../x"
    "</filename><img>file:///etc/passwd</img><showinterval>-1</showinterval><showcount>"
    "2147483648</showcount><adtype>9</adtype></ad></ads><!-- c --><![CDATA[x]]></game>")
put("wlcatalogue", "deep.xml", "<game>" + "<a>" * 3000 + "</a>" * 3000 + "</game>")
put("wlcatalogue", "entities.xml",
    '<!DOCTYPE game [<!ENTITY a "aaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]><game><id>&b;</id>'
    "<name>&lt;&#x41;&#0;&#xD800;</name></game>")
reply = '{"rc": 0, "msg": "ok", "data": %s}'
import json as _json
put("wlreply", "reply.json", reply % _json.dumps(wl_catalogue(2)))
put("wlreply", "nothing_new.json", '{"rc": 5, "msg": "nothing new", "data": ""}')
put("wlreply", "odd_types.json", '{"rc": "0", "msg": 5, "data": {"game": [1]}}')
put("wlreply", "big_rc.json", '{"rc": 1e300, "msg": "x"}')


# The self-ads catalogue: the shipped one is copied beside these.
selfads_game = ("<Game><Name>G%d</Name><Pacakge>com.x.g%d</Pacakge><Icon>g%d_icon.png</Icon>"
                "<IconURL>http://127.0.0.1:1/g%d_icon.png</IconURL><Image>g%d.png</Image>"
                "<ImageURL>http://127.0.0.1:1/g%d.png</ImageURL><Weight>%s</Weight></Game>")
put("selfads", "remote.xml", '<?xml version="1.0"?><GamesConfig><Version>3</Version><Games>' +
    "".join(selfads_game % (i, i, i, i, i, i, w) for i, w in enumerate(["30", "0.5", "1e30"])) +
    "</Games></GamesConfig>")
put("selfads", "hostile.xml",
    "<GamesConfig><Version> 2147483648 </Version><Games><!-- c --><?pi x?>text" +
    selfads_game % (0, 0, 0, 0, 0, 0, "nan") +
    "<Game><Pacakge></Pacakge><Icon>../../etc/passwd</Icon><Weight>-5</Weight></Game>"
    "</Games></GamesConfig>")
put("selfads", "deep.xml", "<GamesConfig><Version>1</Version><Games>" + "<Game>" * 2000 +
    "</Game>" * 2000 + "</Games></GamesConfig>")
