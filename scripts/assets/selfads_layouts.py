"""Layouts of the self-ad canvases, panels and buttons (assets/Resources/SelfAds/*.json), written
from one description so that the landscape and portrait forms keep the same parts. Panels are
inactive in the layouts: a panel shows only when the code opens it."""

import json
import os

BROWN = "#4a2a0e"
PARCHMENT_TEXT = "#5a3312"
SHADOW = [0, 0, 0, 0.35]
IMG = "SelfAds/Image/"


def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    return {"anchorMin": list(amin), "anchorMax": list(amax or amin), "pivot": list(pivot),
            "sizeDelta": list(size), "anchoredPosition": list(pos)}


STRETCH = {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def node(name, r, comps=(), children=(), active=True):
    n = {"name": name, "rect": r}
    if not active:
        n["active"] = False
    if comps:
        n["components"] = list(comps)
    if children:
        n["children"] = list(children)
    return n


def image(sprite=None, color=None, sliced=False, raycast=False, **extra):
    c = {"type": "Image", "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if color:
        c["color"] = color
    if sliced:
        c["imageType"] = 1
    c.update(extra)
    return c


def text(t, size, color="#ffffff", align=4, outline=BROWN, shadow=True, bold=True):
    c = {"type": "Text", "text": t, "fontSize": size, "color": color, "alignment": align,
         "bold": bold, "wrap": False, "raycastTarget": False}
    if outline:
        c["outlineWidth"] = 2
        c["outlineColor"] = outline
    if shadow:
        c["shadowOffset"] = [0, -3]
        c["shadowColor"] = SHADOW
    return c


BUTTON = {"type": "Button"}


def dim(alpha=0.62):
    return node("ImgMask", dict(STRETCH), [image("UI/pixel_white", [0.02, 0.03, 0.05, alpha],
                                                 raycast=True)])


def game_button(name, pos, size):
    """A game's large picture in a light frame; the picture is the child "Img"."""
    return node(name, rect(pos, size), [image(IMG + "sa_frame", sliced=True, raycast=True), BUTTON]
               ,
                [node("Img", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-22, -24],
                              "anchoredPosition": [0, 2]}, [image(IMG + "DefaultImage1")])])


def pill(name, pos, size, colour, caption, icon=None, font=28, raycast=True):
    comps = [image("UI/button_pill_" + colour, sliced=True, raycast=raycast)]
    if raycast:
        comps += [BUTTON]
    children = []
    if icon:
        children.append(node(name + "Icon", rect((-size[0] / 2 + 42, 4), (40, 40)),
                             [image("UI/icon_" + icon)]))
    children.append(node(name + "Caption", rect((14 if icon else 0, 4), (size[0] - 40, size[1] - 16)),
                         [text(caption, font)]))
    return node(name, rect(pos, size), comps, children)


def close_button(name, pos, size=84):
    return node(name, rect(pos, (size, size)), [image(IMG + "sa_close", raycast=True), BUTTON]
               )


def small_icon(pos, size=104):
    """The pulsing icon button of a panel; the game's icon is its child "ImgIcon"."""
    return node("BtnSelfAd", rect(pos, (size, size)),
                [image("UI/pixel_white", [1, 1, 1, 0], raycast=True), BUTTON],
                [node("ImgIcon", dict(STRETCH), [image(IMG + "DefaultIcon")])])


def title(ribbon, pos, width=560):
    """The panel's title ribbon across its top edge."""
    return node("ImgTitle", rect(pos, (width, width * 200 / 760)), [image(IMG + "ribbon_" + ribbon)])


def hint(t, pos, width=420, size=24):
    return node("TxtHint", rect(pos, (width, 40)),
                [text(t, size, PARCHMENT_TEXT, outline=None, shadow=False)])


def wood(size, children, pos=(0, 0)):
    return node("ImgBg", rect(pos, size), [image("UI/panel", sliced=True, raycast=True)],
                children)


def canvas(name, order, portrait, panels):
    ref = [720, 1280] if portrait else [1280, 720]
    return {"root": node(name, {}, [{"type": "Canvas", "sortingOrder": order},
                                    {"type": "CanvasScaler", "uiScaleMode": 1,
                                     "referenceResolution": ref, "matchWidthOrHeight": 0.5}],
                         panels)}


# --- the more-games panel ------------------------------------------------------------------

def more_panel(portrait):
    if portrait:
        bg = wood((660, 1080), [
            title("more_games", (0, 540), 500),
            game_button("BtnGame1", (0, 228), (560, 320)),
            game_button("BtnGame2", (0, -114), (560, 320)),
            pill("BtnExit", (120, -410), (270, 86), "orange", "EXIT", "exit"),
        ], (0, -30))
        extra = [small_icon((-190, -440)), close_button("BtnClose", (300, 486))]
        name = "MoreSelfAdsPanelVertical"
    else:
        bg = wood((1040, 600), [
            title("more_games", (0, 292), 520),
            game_button("BtnGame1", (-232, 22), (440, 254)),
            game_button("BtnGame2", (232, 22), (440, 254)),
            hint("Tap a game to get it free!", (-40, -188)),
            pill("BtnExit", (330, -188), (240, 80), "orange", "EXIT", "exit"),
        ], (0, -20))
        extra = [small_icon((-400, -208)), close_button("BtnClose", (500, 258))]
        name = "MoreSelfAdsPanelHorizontal"
    return node(name, dict(STRETCH), [], [dim(), bg] + extra, active=False)


# --- the full-screen panel (also rewarded) -------------------------------------------------

def countdown(pos):
    return node("ImgCountDown", rect(pos, (96, 96)), [image(IMG + "sa_countdown_bg")], [
        node("ImgCountDownBg", dict(STRETCH), [], [
            node("ImgCountDown", dict(STRETCH),
                 [image(IMG + "sa_countdown_ring", imageType=3, fillMethod=4, fillOrigin=2,
                        fillClockwise=False)])]),
        node("TxtCountDown", dict(STRETCH), [text("5", 36, "#ffffff", outline=None)]),
    ])


def confirm_window(portrait):
    size = (600, 420) if portrait else (640, 380)
    bottom = -size[1] / 2 + 88
    return node("ImgConfirmWindow", dict(STRETCH),
                [image("UI/pixel_white", [0.02, 0.03, 0.05, 0.5], raycast=True)],
                [node("ImgBg", rect((0, 0), size), [image("UI/panel", sliced=True, raycast=True)], [
                    node("TxtTitle", rect((0, size[1] / 2 - 90), (size[0] - 80, 60)),
                         [text("Leave now?", 40, PARCHMENT_TEXT, outline=None, shadow=False)]),
                    node("TxtInfo", rect((0, 10), (size[0] - 100, 80)),
                         [text("Watch to the end to get your reward.", 24, PARCHMENT_TEXT,
                               outline=None, shadow=False, bold=False)]),
                    pill("BtnResume", (-size[0] / 4 + 10, bottom), (230, 78), "green", "RESUME",
                         font=26),
                    pill("BtnClose", (size[0] / 4 - 10, bottom), (230, 78), "orange", "LEAVE",
                         font=26),
                ])], active=False)


def full_panel(portrait):
    if portrait:
        bg = wood((660, 1080), [
            title("try_games", (0, 540), 500),
            game_button("BtnGame1", (0, 228), (560, 320)),
            game_button("BtnGame2", (0, -114), (560, 320)),
            hint("Tap a game to get it free!", (70, -410), 360, 22),
        ], (0, -30))
        corner_l, corner_r, icon = (-290, 486), (290, 486), (-190, -440)
        name = "FullSelfAdsPanelVertical"
    else:
        bg = wood((1040, 600), [
            title("try_games", (0, 292), 520),
            game_button("BtnGame1", (-232, 22), (440, 254)),
            game_button("BtnGame2", (232, 22), (440, 254)),
            hint("Tap a game to get it free!", (0, -188)),
        ], (0, -20))
        corner_l, corner_r, icon = (-500, 258), (500, 258), (-400, -208)
        name = "FullSelfAdsPanelHorizontal"
    return node(name, dict(STRETCH), [], [
        dim(0.7), bg, small_icon(icon), countdown(corner_l), close_button("BtnClose", corner_r),
        node("CloseDisable", rect(corner_r, (88, 88)),
             [image(IMG + "sa_countdown_bg", [1, 1, 1, 0.85], raycast=True)]),
        confirm_window(portrait),
    ], active=False)


# --- the centred full-screen panel -----------------------------------------------------------

def center_panel(portrait):
    if portrait:
        size, img, img_size = (640, 800), (0, 160), (560, 315)
        icon, name_pos, name_size, play = (-190, -100), (70, -100), (330, 60), (0, -270)
        close, name = (300, 380), "FullCenterSelfAdsPanelVertical"
    else:
        size, img, img_size = (840, 600), (0, 58), (720, 405)
        icon, name_pos, name_size, play = (-300, -212), (-40, -212), (380, 60), (268, -212)
        close, name = (410, 282), "FullCenterSelfAdsPanelHorizontal"
    card = node("BtnGame1", rect((0, 0), size),
                [image("UI/panel", sliced=True, raycast=True), BUTTON], [
                    node("ImgFrame", rect(img, (img_size[0] + 22, img_size[1] + 24)),
                         [image(IMG + "sa_frame", sliced=True)]),
                    node("Img", rect((img[0], img[1] + 2), img_size), [image(IMG + "DefaultImage1")]),
                    node("ImgIcon", rect(icon, (110, 110)), [image(IMG + "DefaultIcon")]),
                    node("TxtName", rect(name_pos, name_size),
                         [text("", 34, PARCHMENT_TEXT, align=3, outline=None, shadow=False)]),
                    pill("BtnPlay", play, (230, 80), "green", "PLAY", "play", raycast=False),
                    close_button("BtnClose", close),
                ])
    return node(name, dict(STRETCH), [], [dim(0.7), card], active=False)


# --- banners and the icon ---------------------------------------------------------------------

def icon_button():
    return {"root": node("BtnIconSelfAds", rect((0, 0), (100, 100)),
                         [image("UI/pixel_white", [1, 1, 1, 0], raycast=True), BUTTON],
                         [node("ImgIcon", dict(STRETCH), [image(IMG + "DefaultIcon")])])}


def banner_strip():
    return {"root": node("BtnBannerSelfAds1", rect((0, 0), (640, 100)),
                         [image("UI/hud_label", sliced=True, raycast=True), BUTTON], [
                             node("ImgIcon", rect((16, 0), (80, 80), (0, 0.5), pivot=(0, 0.5)),
                                  [image(IMG + "DefaultIcon")]),
                             node("TxtName", rect((110, 2), (330, 50), (0, 0.5), pivot=(0, 0.5)),
                                  [text("", 28, "#ffffff", align=3, outline=None)]),
                             pill("BtnPlay", (224, 2), (160, 64), "green", "PLAY", font=24,
                                  raycast=False),
                         ])}


def banner_rectangle():
    return {"root": node("BtnBannerSelfAds2", rect((0, 0), (600, 500)),
                         [image("UI/panel", sliced=True, raycast=True), BUTTON], [
                             node("ImgFrame", rect((0, 50), (522, 296)),
                                  [image(IMG + "sa_frame", sliced=True)]),
                             node("ImgIcon", rect((0, 52), (500, 272)),
                                  [image(IMG + "DefaultImage1")]),
                             node("TxtName", rect((-80, -170), (320, 50)),
                                  [text("", 30, PARCHMENT_TEXT, align=3, outline=None,
                                        shadow=False)]),
                             pill("BtnPlay", (150, -170), (170, 70), "green", "PLAY", font=24,
                                  raycast=False),
                         ])}


def banner_canvas(portrait):
    name = "BannerSelfAdsCanvasV" if portrait else "BannerSelfAdsCanvasH"
    return canvas(name, 29000, portrait, [node("Panel", dict(STRETCH))])


LAYOUTS = {
    "MoreAdsCanvasH": lambda: canvas("MoreAdsCanvasH", 30000, False, [more_panel(False)]),
    "MoreAdsCanvasV": lambda: canvas("MoreAdsCanvasV", 30000, True, [more_panel(True)]),
    "FullAdsCanvasH": lambda: canvas("FullAdsCanvasH", 30000, False,
                                     [full_panel(False), center_panel(False)]),
    "FullAdsCanvasV": lambda: canvas("FullAdsCanvasV", 30000, True,
                                     [full_panel(True), center_panel(True)]),
    "BannerSelfAdsCanvasH": lambda: banner_canvas(False),
    "BannerSelfAdsCanvasV": lambda: banner_canvas(True),
    "BtnIconSelfAds": icon_button,
    "BtnBannerSelfAds1": banner_strip,
    "BtnBannerSelfAds2": banner_rectangle,
}


def write_layouts(resources):
    folder = os.path.join(resources, "SelfAds")
    os.makedirs(folder, exist_ok=True)
    for name, make in sorted(LAYOUTS.items()):
        with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(make(), f, indent=1)
            f.write("\n")
