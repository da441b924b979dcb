"""The archer and the person with the apple, as rig parts.

Each part is drawn in its own y-up coordinates with the origin at its pivot (its joint with the
parent part). The rig tables at the end give the parent, the joint and the draw order."""

from . import props
from .svg import OUTLINE, Defs, shape, shaded, ellipse_d, dgrad

W = 3.0      # body outline width
W2 = 2.0     # detail line width

SKIN, SKIN_D = "#ffd6b0", "#f0a981"
BLUSH = "#ff8f8f"

# archer
GREEN_L, GREEN, GREEN_D = "#6fca4e", "#43a02f", "#2b7420"
LEATHER_L, LEATHER, LEATHER_D = "#c98a4b", "#9a5f2e", "#6e3f1b"
TROUSER_L, TROUSER_D = "#a8865a", "#75593a"
BOOT_L, BOOT_D = "#87532b", "#55321a"
GOLD = "#f6c343"
HAIR_A, HAIR_A_D = "#b0672c", "#7a4219"

# person
BLUE_L, BLUE_D = "#6cb0ff", "#2e6fd0"
PANTS_L, PANTS_D = "#5e6784", "#3b4159"
SHOE_L, SHOE_D = "#8a5a34", "#58361c"
HAIR_P, HAIR_P_D = "#6b4424", "#3f2612"


def sh(defs, d, light, dark, width=W, shade_d=None, shade=None):
    return shaded(defs, d, dgrad(defs, light, dark), width=width, shade=shade, shade_d=shade_d)


def eye(x, y, rx, ry, px, py, pr, look=1):
    """An eye: white, pupil at (px, py), highlight."""
    return ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#ffffff" stroke="%s" stroke-width="2.2"/>'
            '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#2a1a10"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="#ffffff"/>'
            % (x, y, rx, ry, OUTLINE, px, py, pr, pr * 1.25, px + look * pr * 0.35, py + pr * 0.5,
               pr * 0.4))


# ==========================================================================================
# Archer (facing right). Character space: origin at the feet, 100 px = 1 unit.

A_HIP = (0, 160)              # legs -> torso
A_NECK = (8, 128)             # torso -> head (torso coordinates)
A_SHOULDER_FRONT = (4, 112)   # torso -> front (bow) arm
A_SHOULDER_BACK = (-2, 112)   # torso -> back (drawing) arm
A_REACH = 140                 # front shoulder -> bow grip
A_UPPER = 70                  # back arm: shoulder -> elbow
A_FORE = 70                   # back arm: elbow -> hand


def archer_legs(d):
    out = []
    # back leg and boot (a touch darker)
    leg_b = "M-30,168 C-30,130 -34,96 -38,54 L-12,54 C-10,96 -6,130 -2,168 Z"
    out.append(sh(d, leg_b, "#94764e", "#67492c"))
    boot_b = ("M-42,60 L-40,14 C-40,5 -36,0 -28,0 L-4,0 C6,0 8,12 -2,16 C-8,19 -12,24 -13,32 "
              "L-12,60 Z")
    out.append(sh(d, boot_b, "#774824", "#4a2b15"))
    out.append(shape("M-41,6 L-2,6", "none", "#2f1b0c", 2.4, 'opacity="0.6"'))
    out.append(sh(d, "M-45,52 L-9,52 L-8,64 L-46,64 Z", "#9a6438", "#6a3f1f", width=2.4))
    # front leg and boot
    leg_f = "M-8,170 C-6,130 2,96 8,54 L36,54 C34,98 30,132 26,170 Z"
    out.append(sh(d, leg_f, TROUSER_L, TROUSER_D))
    out.append(shape("M14,104 C18,100 24,100 28,104", "none", "#6a4f31", 1.6, 'opacity="0.6"'))
    boot_f = ("M6,60 L8,14 C8,5 12,0 20,0 L48,0 C58,0 60,12 50,16 C42,19 38,24 37,32 "
              "L38,60 Z")
    out.append(sh(d, boot_f, BOOT_L, BOOT_D))
    out.append(shape("M7,6 L52,6", "none", "#2f1b0c", 2.4, 'opacity="0.6"'))
    out.append('<path d="M14,44 C14,30 16,20 22,14" fill="none" stroke="#ffffff" '
               'stroke-width="3" opacity="0.25" stroke-linecap="round"/>')
    out.append(sh(d, "M3,52 L41,52 L42,64 L2,64 Z", "#a56d3f", "#734422", width=2.4))
    out.append('<circle cx="34" cy="58" r="2.3" fill="%s" stroke="%s" stroke-width="1"/>'
               % (GOLD, OUTLINE))
    return "".join(out)


def archer_torso(d):
    out = []
    # quiver on the back, with arrows sticking out of it
    for (bx, by, ang, col, dark) in [(-53, 126, 108, "#ffffff", "#c9d6e6"),
                                     (-45, 128, 100, "#e8352b", "#a51d1a"),
                                     (-37, 129, 92, "#ffd43b", "#e0a800")]:
        g = []
        g.append(shape("M0,0 L42,0", "none", OUTLINE, 5.4))
        g.append(shape("M0,0 L42,0", "none", "#d9a35e", 2.6))
        g.append(shape("M17,1.5 C23,9 33,10.5 42,8.5 L42,1.5 Z", col, OUTLINE, 1.8))
        g.append(shape("M17,-1.5 C23,-9 33,-10.5 42,-8.5 L42,-1.5 Z", dark, OUTLINE, 1.8))
        g.append(shape("M42,-2.6 L46,-2.6 L46,2.6 L42,2.6 Z", "#6b3f1d", OUTLINE, 1.4))
        out.append('<g transform="translate(%g,%g) rotate(%g)">%s</g>' % (bx, by, ang, "".join(g)))
    quiver = "M-34,-6 L-14,-2 L-34,138 L-58,132 Z"
    out.append(sh(d, quiver, LEATHER_L, LEATHER_D))
    out.append(sh(d, "M-60,128 L-32,134 L-33,146 L-62,140 Z", "#7a4820", "#4f2d13", width=2.4))
    for yy in (30, 90):
        xa = -34 + (yy + 6) * (-24 / 144.0)
        out.append(shape("M%g,%g L%g,%g" % (xa + 1, yy - 2, xa + 22, yy + 2), "none", GOLD, 3))
    # tunic skirt with a zigzag hem
    hem = []
    xs = [-44, -30, -16, -2, 12, 26, 42]
    for i, x in enumerate(xs):
        hem.append("%g,%g" % (x, -40 if i % 2 == 0 else -30))
    skirt = "M-34,14 C-38,-6 -42,-24 -44,-40 L" + " L".join(hem[1:]) + " C40,-22 36,-4 34,14 Z"
    out.append(sh(d, skirt, GREEN_L, GREEN_D))
    # upper body (green tunic)
    body = "M-34,4 C-40,40 -44,92 -30,118 C-20,134 22,136 32,118 C44,96 44,40 36,4 Z"
    out.append(sh(d, body, GREEN_L, GREEN_D))
    # leather vest over the back and middle of the chest
    vest = "M-33,8 C-39,42 -42,90 -30,116 C-22,126 -8,128 2,126 C6,96 12,50 18,8 Z"
    out.append(sh(d, vest, LEATHER_L, LEATHER_D, width=2.4))
    out.append(shape("M-20,22 C-22,50 -24,80 -18,108", "none", "#6e3f1b", 1.6, 'opacity="0.7"'))
    # lacing on the chest
    for yy in (50, 66, 82):
        out.append(shape("M20,%g L32,%g M20,%g L32,%g" % (yy, yy + 8, yy + 8, yy), "none",
                         "#f3e3c0", 1.8))
    # quiver strap across the chest
    out.append(shape("M-4,124 C8,90 22,50 38,14", "none", OUTLINE, 9))
    out.append(shape("M-4,124 C8,90 22,50 38,14", "none", "#7a4820", 5.4))
    out.append('<circle cx="17" cy="66" r="3" fill="%s" stroke="%s" stroke-width="1.2"/>'
               % (GOLD, OUTLINE))
    # belt
    belt = "M-36,-2 L38,-2 L37,14 L-35,14 Z"
    out.append(sh(d, belt, "#6e4220", "#40240f", width=2.4))
    out.append('<rect x="22" y="-3" width="15" height="18" rx="3" fill="%s" stroke="%s" '
               'stroke-width="2"/><rect x="26" y="1" width="7" height="10" rx="1.5" fill="#6e4220"/>'
               % (GOLD, OUTLINE))
    out.append('<path d="M-26,-2 L-20,-22 L-14,-2 Z" fill="#6e4220" stroke="%s" stroke-width="2"/>'
               % OUTLINE)
    # collar
    collar = "M-14,118 C-10,132 18,136 30,122 L24,114 C12,124 -2,122 -8,112 Z"
    out.append(sh(d, collar, GREEN_L, GREEN_D, width=2.4))
    return "".join(out)


def archer_head(d):
    out = []
    # neck
    out.append(sh(d, "M-10,-14 L12,-14 L14,24 L-10,24 Z", SKIN, SKIN_D, width=2.4))
    # hair at the back of the head
    hair = "M-42,92 C-50,70 -46,40 -30,24 C-22,36 -14,46 -4,50 L-4,96 Z"
    out.append(sh(d, hair, HAIR_A, HAIR_A_D, width=2.6))
    # face
    face = ("M-30,40 C-34,78 -10,106 16,106 C40,106 54,86 54,60 C54,36 44,14 22,12 "
            "C4,10 -26,14 -30,40 Z")
    out.append(shaded(d, face, d.rad([(0, "#ffe4c8"), (0.7, SKIN), (1, SKIN_D)], cx=0.62,
                                      cy=0.6, r=0.7), width=W,
                      shade="#e89a72", shade_d="M-40,30 C-30,50 -14,18 12,6 L-40,0 Z"))
    # ear
    out.append(sh(d, ellipse_d(-8, 56, 9, 12), SKIN, SKIN_D, width=2.4))
    out.append(shape("M-8,62 C-12,58 -12,52 -7,49", "none", "#d98b66", 2))
    # nose
    out.append(shaded(d, "M50,56 C62,54 64,40 52,38 C48,38 46,42 46,44 Z", SKIN, width=2.4))
    # cheek, eyes (three-quarter view), brows, smile
    out.append('<ellipse cx="22" cy="42" rx="8" ry="5" fill="%s" opacity="0.35"/>' % BLUSH)
    out.append(eye(26, 64, 8.5, 11, 30, 63, 4.6))
    out.append(eye(45, 64, 5.2, 10, 47.5, 63, 3.6))
    out.append(shape("M16,82 C21,86 28,86 33,83", "none", "#6a3a1a", 4))
    out.append(shape("M40,83 C43,85 47,85 50,82", "none", "#6a3a1a", 3.4))
    out.append(shape("M30,28 C36,23 44,24 48,30", "none", OUTLINE, 2.6))
    # sideburn
    out.append(sh(d, "M-22,86 C-18,72 -16,62 -20,54 C-12,58 -6,70 -6,90 Z", HAIR_A, HAIR_A_D,
                  width=2))
    # feathered cap
    feather = "M-12,104 C-30,112 -52,128 -68,150 C-48,146 -24,132 -6,110 Z"
    out.append(sh(d, feather, "#ff6b5e", "#c62a22", width=2.4))
    out.append(shape("M-10,108 C-30,120 -48,134 -64,148", "none", "#8e1a14", 1.4))
    cap = ("M-52,98 C-40,84 8,84 40,90 C50,92 58,96 62,104 C50,104 44,106 40,110 "
           "C30,128 10,138 -6,134 C-28,130 -44,118 -52,98 Z")
    out.append(sh(d, cap, GREEN_L, GREEN_D))
    band = "M-50,100 C-36,88 10,88 40,94 L40,104 C8,98 -30,100 -44,108 Z"
    out.append(sh(d, band, "#2f7f23", "#1f5a17", width=2.2))
    out.append('<path d="M-20,124 C-8,132 8,132 18,126" fill="none" stroke="#ffffff" '
               'stroke-width="3" opacity="0.3" stroke-linecap="round"/>')
    return "".join(out)


def _sleeve(d, x1, width=28, cap=True):
    """A green sleeve from the shoulder (origin) to x1 along +x."""
    h = width / 2.0
    s = ("M0,%g C-10,%g -18,8 -16,0 C-16,-10 -8,%g 0,%g L%g,%g C%g,%g %g,%g %g,%g Z"
         % (h + 2, h + 2, -h, -h, x1, -h + 2, x1 + 6, -h + 2, x1 + 6, h - 2, x1, h - 2))
    return sh(d, s, GREEN_L, GREEN_D)


def _fist(d, cx, cy, glove=False):
    light, dark = (LEATHER_L, LEATHER_D) if glove else (SKIN, SKIN_D)
    out = [sh(d, "M%g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g Z" % (
        cx - 12, cy + 12, cx + 4, cy + 18, cx + 16, cy + 12, cx + 15, cy,
        cx + 16, cy - 12, cx + 4, cy - 16, cx - 12, cy - 12), light, dark, width=2.6)]
    # finger lines and thumb
    out.append(shape("M%g,%g L%g,%g M%g,%g L%g,%g" % (cx + 4, cy + 3, cx + 13, cy + 3,
                                                     cx + 4, cy - 5, cx + 13, cy - 5),
                     "none", "#b36b45" if not glove else "#4f2d13", 1.6))
    out.append(sh(d, "M%g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g Z" % (
        cx - 6, cy + 8, cx, cy + 18, cx + 10, cy + 18, cx + 12, cy + 11,
        cx + 6, cy + 8, cx, cy + 6, cx - 6, cy + 8), light, dark, width=2.2))
    return "".join(out)


def archer_front_arm(d):
    out = [_sleeve(d, 60)]
    fore = "M56,-11 L128,-9 L128,9 L56,11 Z"
    out.insert(0, sh(d, fore, SKIN, SKIN_D))
    # leather bracer
    out.append(sh(d, "M72,-12 L112,-11 L112,11 L72,12 Z", LEATHER_L, LEATHER_D, width=2.4))
    for x in (80, 92, 104):
        out.append(shape("M%g,-10 L%g,10" % (x, x + 2), "none", "#f3e3c0", 1.5))
    out.append(_fist(d, A_REACH - 4, 0))
    return "".join(out)


def archer_back_arm(d):
    out = [sh(d, "M56,-11 L132,-9 L132,9 L56,11 Z", SKIN, SKIN_D), _sleeve(d, 62)]
    out.append(_fist(d, A_UPPER + A_FORE - 6, 0, glove=True))
    out.append(sh(d, "M%g,-12 L%g,-12 L%g,12 L%g,12 Z" % (108, 122, 122, 108), LEATHER_L,
                  LEATHER_D, width=2.2))
    return "".join(out)


def archer_back_upperarm(d):
    return _sleeve(d, A_UPPER - 4) + \
        '<circle cx="%g" cy="0" r="3" fill="%s" opacity="0.5"/>' % (A_UPPER - 6, GREEN_D)


def archer_back_forearm(d):
    out = [sh(d, "M-10,-11 C-16,-10 -16,10 -10,11 L%g,9 L%g,-9 Z" % (A_FORE - 8, A_FORE - 8),
              SKIN, SKIN_D)]
    out.append(sh(d, "M%g,-12 L%g,-12 L%g,12 L%g,12 Z" % (A_FORE - 32, A_FORE - 18,
                                                        A_FORE - 18, A_FORE - 32),
                  LEATHER_L, LEATHER_D, width=2.2))
    out.append(_fist(d, A_FORE - 6, 0, glove=True))
    return "".join(out)


# ==========================================================================================
# Person (facing left). Character space: origin at the feet.

P_HIP = (0, 170)
P_NECK = (-4, 130)
P_SHOULDER_NEAR = (-6, 114)
P_SHOULDER_FAR = (8, 116)
P_ARM = 126           # shoulder -> hand (arms point down, -y, at rotation 0)
P_APPLE = (-4, 140)   # top of the head, where the apple's bottom rests (head coordinates)


def person_legs(d):
    out = []
    # far leg
    out.append(sh(d, "M-2,176 C0,130 4,100 6,52 L30,52 C30,100 28,134 28,176 Z", "#4f5774",
                  "#2f3448"))
    out.append(sh(d, "M0,56 L32,56 L32,16 C32,6 28,0 20,0 L-8,0 C-18,0 -20,12 -10,16 "
                     "C-4,18 0,24 0,30 Z", "#6d4526", "#43270f"))
    out.append(shape("M-14,6 L32,6", "none", "#2f1b0c", 2.4, 'opacity="0.6"'))
    # near leg
    out.append(sh(d, "M-30,176 C-30,132 -28,100 -28,52 L-2,52 C-2,100 2,132 4,176 Z", PANTS_L,
                  PANTS_D))
    out.append(shape("M-22,108 C-18,104 -12,104 -8,108", "none", "#2f3448", 1.6, 'opacity="0.6"'))
    out.append(sh(d, "M-32,56 L0,56 L0,16 C0,6 -4,0 -12,0 L-42,0 C-52,0 -54,12 -44,16 "
                     "C-38,18 -32,24 -32,30 Z", SHOE_L, SHOE_D))
    out.append(shape("M-48,6 L0,6", "none", "#2f1b0c", 2.4, 'opacity="0.6"'))
    out.append('<path d="M-40,12 C-34,16 -30,22 -28,34" fill="none" stroke="#ffffff" '
               'stroke-width="3" opacity="0.25" stroke-linecap="round"/>')
    # trouser cuffs
    out.append(sh(d, "M-31,50 L0,50 L0,60 L-31,60 Z", "#6b7596", "#444b66", width=2.2))
    return "".join(out)


def person_torso(d):
    out = []
    shirt_bottom = "M-38,12 C-40,-4 -40,-20 -36,-30 C-10,-36 20,-36 38,-30 C40,-16 40,0 38,12 Z"
    out.append(sh(d, shirt_bottom, BLUE_L, BLUE_D))
    body = "M-36,4 C-44,44 -44,96 -30,118 C-18,132 22,134 32,118 C44,94 42,44 38,4 Z"
    out.append(sh(d, body, BLUE_L, BLUE_D))
    # a darker side panel at the back
    out.append(shape("M24,110 C34,86 36,50 34,8", "none", "#245aa8", 2, 'opacity="0.7"'))
    # button placket and buttons at the front
    out.append(shape("M-26,120 C-32,80 -32,40 -28,-30", "none", "#245aa8", 2))
    for yy in (96, 70, 44, 18, -14):
        out.append('<circle cx="%g" cy="%g" r="2.8" fill="#ffffff" stroke="%s" stroke-width="1.2"/>'
                   % (-22 - yy * 0.02, yy, OUTLINE))
    # pocket
    out.append(shape("M-16,84 L2,84 L2,64 C2,60 -16,60 -16,64 Z", "none", "#245aa8", 2))
    # belt
    out.append(sh(d, "M-39,-4 L40,-4 L40,10 L-39,10 Z", "#7a4a22", "#4a2a10", width=2.4))
    out.append('<rect x="-34" y="-6" width="14" height="18" rx="3" fill="#d9dde3" stroke="%s" '
               'stroke-width="2"/><rect x="-30" y="-2" width="6" height="10" rx="1.5" '
               'fill="#7a4a22"/>' % OUTLINE)
    # white collar
    collar = "M-26,120 C-20,136 14,138 26,124 L18,114 C8,124 -8,124 -18,112 Z"
    out.append(sh(d, collar, "#ffffff", "#c9d6e6", width=2.4))
    out.append(sh(d, "M-26,120 L-36,106 L-14,112 Z", "#ffffff", "#c9d6e6", width=2.2))
    return "".join(out)


def person_head(d, ouch=False):
    out = []
    out.append(sh(d, "M-12,-14 L10,-14 L10,24 L-14,24 Z", SKIN, SKIN_D, width=2.4))
    # hair behind
    back_hair = "M42,96 C52,74 50,40 34,24 C26,36 18,46 8,50 L8,100 Z"
    out.append(sh(d, back_hair, HAIR_P, HAIR_P_D, width=2.6))
    face = ("M34,40 C38,78 14,106 -12,106 C-36,106 -50,86 -50,60 C-50,36 -40,14 -18,12 "
            "C0,10 30,14 34,40 Z")
    out.append(shaded(d, face, d.rad([(0, "#ffe4c8"), (0.7, SKIN), (1, SKIN_D)], cx=0.4,
                                      cy=0.6, r=0.7), width=W,
                      shade="#e89a72", shade_d="M44,30 C34,50 18,18 -8,6 L44,0 Z"))
    # ear
    out.append(sh(d, ellipse_d(12, 56, 9, 12), SKIN, SKIN_D, width=2.4))
    out.append(shape("M12,62 C16,58 16,52 11,49", "none", "#d98b66", 2))
    # nose
    out.append(shaded(d, "M-46,56 C-58,54 -60,40 -48,38 C-44,38 -42,42 -42,44 Z", SKIN,
                      width=2.4))
    if not ouch:
        # worried eyes (three-quarter view) with small pupils, raised brows
        out.append(eye(-24, 66, 9.5, 12.5, -28, 67, 3.4, look=-1))
        out.append(eye(-42, 66, 5.6, 11, -44.5, 67, 2.8, look=-1))
        out.append(shape("M-32,86 C-28,92 -22,93 -14,90", "none", "#3f2612", 4))
        out.append(shape("M-49,84 C-48,88 -45,90 -41,90", "none", "#3f2612", 3.4))
        # grimace with teeth
        mouth = "M-40,28 C-34,32 -24,32 -16,27 C-18,20 -36,20 -40,28 Z"
        out.append(shape(mouth, "#7a2a20", OUTLINE, 2.2))
        out.append('<path d="M-38,27.5 C-32,30 -24,30 -18,26.5 L-18,24 C-26,25 -34,25 -38,25 Z" '
                   'fill="#ffffff"/>')
        out.append(shape("M-32,30 L-32,24 M-25,29.6 L-25,24", "none", "#b0b8c0", 1))
    else:
        # eyes squeezed shut, brows pulled down, mouth open in a yell
        out.append(shape("M-15,75 L-28,66 L-15,57", "none", OUTLINE, 4))
        out.append(shape("M-48,74 L-39,66 L-48,58", "none", OUTLINE, 3.6))
        out.append(shape("M-33,80 C-27,84 -21,86 -13,84", "none", "#3f2612", 4))
        out.append(shape("M-49,80 C-47,83 -44,84 -40,83", "none", "#3f2612", 3.4))
        mouth = "M-40,32 C-40,22 -34,14 -27,14 C-20,14 -16,22 -17,32 C-24,36 -34,36 -40,32 Z"
        out.append(shape(mouth, "#7a2a20", OUTLINE, 2.4))
        out.append('<path d="M-37,24 C-34,17 -22,17 -20,23 C-25,21 -32,21 -37,24 Z" fill="#ff8a80"/>')
        out.append('<path d="M-38,31 C-32,34 -24,34 -19,31 L-19,28.5 C-25,30 -32,30 -38,28.5 Z" '
                   'fill="#ffffff"/>')
    out.append('<ellipse cx="-18" cy="44" rx="7" ry="4" fill="%s" opacity="0.3"/>' % BLUSH)
    # sweat drops at the temple and flying off the forehead
    drops = [(-50, 80, 0.75), (-64, 98, 0.9)] if not ouch else [(-62, 84, 0.8), (-58, 106, 0.7),
                                                                (64, 96, 0.7)]
    for (x, y, s) in drops:
        out.append('<path d="M%g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g Z" fill="#bfe8ff" '
                   'stroke="#3a86c8" stroke-width="1.8"/>' % (
                       x, y + 10 * s, x - 2 * s, y + 5 * s, x - 6 * s, y + 2 * s, x - 6 * s, y - 2 * s,
                       x - 6 * s, y - 7 * s, x + 6 * s, y - 7 * s, x + 6 * s, y - 2 * s)
                   + '<path d="M%g,%g C%g,%g %g,%g %g,%g Z" fill="#bfe8ff" stroke="none"/>' % (
                       x + 6 * s, y - 2 * s, x + 6 * s, y + 2 * s, x + 2 * s, y + 5 * s, x, y + 10 * s)
                   + '<circle cx="%g" cy="%g" r="%g" fill="#ffffff"/>' % (x - 2 * s, y - 1 * s, 1.5 * s))
    # messy hair on top with a flat crown for the apple
    top = ("M-54,78 C-60,96 -50,114 -36,118 C-38,126 -30,134 -20,132 C-16,140 -2,142 6,136 "
           "C14,142 30,138 32,128 C46,128 54,112 46,96 C40,104 30,104 24,96 C16,104 4,104 -2,96 "
           "C-8,104 -22,104 -28,94 C-36,102 -48,96 -54,78 Z")
    out.append(sh(d, top, "#8a5a30", HAIR_P_D, width=2.8))
    out.append('<path d="M-30,120 C-16,128 0,130 16,124" fill="none" stroke="#ffffff" '
               'stroke-width="3" opacity="0.25" stroke-linecap="round"/>')
    out.append(shape("M-36,108 C-32,114 -26,116 -20,116 M6,112 C10,118 16,120 22,118", "none",
                     "#4a2d14", 1.6, 'opacity="0.7"'))
    return "".join(out)


def _person_arm(d, far=False):
    light, dark = (BLUE_L, BLUE_D) if not far else ("#5a9ae8", "#2459a8")
    skin_l, skin_d = (SKIN, SKIN_D) if not far else ("#f6c7a0", "#e29a70")
    out = []
    # forearm skin
    out.append(sh(d, "M-10,-70 L10,-70 L9,-%g L-9,-%g Z" % (P_ARM - 14, P_ARM - 14), skin_l, skin_d))
    # sleeve to the elbow with a cuff
    sleeve = "M-15,2 C-16,-12 -16,-40 -14,-78 L14,-78 C16,-40 16,-12 15,2 C10,14 -10,14 -15,2 Z"
    out.append(sh(d, sleeve, light, dark))
    out.append(sh(d, "M-15,-70 L15,-70 L14,-82 L-14,-82 Z", "#ffffff", "#c9d6e6", width=2.2))
    # open hand with spread fingers
    y = -P_ARM
    hand = ("M-10,%g C-14,%g -14,%g -12,%g L-14,%g C-15,%g -11,%g -9,%g L-6,%g L-6,%g "
            "C-6,%g -1,%g -1,%g L0,%g L1,%g C1,%g 6,%g 6,%g L6,%g L8,%g C9,%g 13,%g 13,%g "
            "L11,%g C12,%g 16,%g 14,%g L10,%g Z" % (
                y + 16, y + 10, y + 2, y - 2, y - 12, y - 16, y - 17, y - 14, y - 6, y - 16,
                y - 20, y - 20, y - 16, y - 7, y - 16, y - 20, y - 20, y - 16, y - 6, y - 13,
                y - 16, y - 16, y - 12, y - 1, y + 1, y + 4, y + 8, y + 16))
    out.append(sh(d, hand, skin_l, skin_d, width=2.4))
    return "".join(out)


def person_arm_near(d):
    return _person_arm(d, far=False)


def person_arm_far(d):
    return _person_arm(d, far=True)


# ==========================================================================================

def _part(reg, name, fn, rough, points, note):
    d = Defs(name[:2] + str(len(reg.sprites)))
    return reg.world(name, d, fn(d), rough, points=points, note=note, auto=True)


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def character_assets(reg):
    _part(reg, "archer_legs", archer_legs, (-80, -10, 80, 190),
          {"feet": (0, 0), "hip": A_HIP},
          "archer legs with boots; pivot between the feet on the ground; torso goes at 'hip'")
    _part(reg, "archer_torso", archer_torso, (-90, -60, 70, 200),
          {"hip": (0, 0), "neck": A_NECK, "shoulder_front": A_SHOULDER_FRONT,
           "shoulder_back": A_SHOULDER_BACK},
          "tunic, vest, belt and quiver; pivot at the hip (the torso leans about it)")
    _part(reg, "archer_head", archer_head, (-90, -30, 80, 170),
          {"neck": (0, 0), "eye": (34, 64)},
          "head with a feathered cap, looking right; pivot at the neck")
    _part(reg, "archer_front_arm", archer_front_arm, (-30, -30, 170, 30),
          {"shoulder": (0, 0), "hand": (A_REACH, 0)},
          "front (bow) arm, straight along +x; pivot at the shoulder; the bow's grip goes at 'hand'")
    _part(reg, "archer_back_arm", archer_back_arm, (-30, -30, 170, 30),
          {"shoulder": (0, 0), "hand": (A_UPPER + A_FORE, 0), "elbow": (A_UPPER, 0)},
          "back (drawing) arm, straight along +x; pivot at the shoulder")
    _part(reg, "archer_back_upperarm", archer_back_upperarm, (-30, -30, 100, 30),
          {"shoulder": (0, 0), "elbow": (A_UPPER, 0)},
          "back arm split at the elbow (for a bent draw): upper arm, pivot at the shoulder")
    _part(reg, "archer_back_forearm", archer_back_forearm, (-30, -30, 100, 30),
          {"elbow": (0, 0), "hand": (A_FORE, 0)},
          "back arm split at the elbow: forearm with gloved hand, pivot at the elbow")
    _part(reg, "person_legs", person_legs, (-80, -10, 60, 200),
          {"feet": (0, 0), "hip": P_HIP},
          "person legs; pivot between the feet on the ground; torso goes at 'hip'")
    _part(reg, "person_torso", person_torso, (-70, -60, 70, 160),
          {"hip": (0, 0), "neck": P_NECK, "shoulder_near": P_SHOULDER_NEAR,
           "shoulder_far": P_SHOULDER_FAR},
          "shirt and belt; pivot at the hip")
    _part(reg, "person_head", person_head, (-80, -30, 80, 170),
          {"neck": (0, 0), "apple": P_APPLE},
          "nervous face looking left; pivot at the neck; the apple's bottom rests at 'apple'")
    _part(reg, "person_head_ouch", lambda d: person_head(d, ouch=True), (-80, -30, 80, 170),
          {"neck": (0, 0), "apple": P_APPLE},
          "the person's head when hit (eyes shut, yelling); same joint as person_head, to swap "
          "in during the flinch")
    _part(reg, "person_arm_near", person_arm_near, (-30, -170, 30, 30),
          {"shoulder": (0, 0), "hand": (0, -P_ARM)},
          "near arm, hanging down (-y) at rotation 0; pivot at the shoulder")
    _part(reg, "person_arm_far", person_arm_far, (-30, -170, 30, 30),
          {"shoulder": (0, 0), "hand": (0, -P_ARM)},
          "far arm (drawn behind the torso), hanging down at rotation 0; pivot at the shoulder")

    u = lambda p: [round(p[0] / 100.0, 4), round(p[1] / 100.0, 4)]
    reg.rigs["archer"] = {
        "note": "Positions are local to the parent's pivot, in world units, for the aim pose "
                "at angle 0 and full draw. Root: the archer's feet (y = -2.5). 'order' is the "
                "draw order (higher is in front). The bow's grip is at the front hand; the "
                "drawing hand (upper arm at 165 deg, forearm at -180 deg) ends 1.46 units "
                "behind the grip, at the nocking point. In the game the bow and the arrow hang "
                "under the bow controller, which follows the drawing hand; the rows for them "
                "show where they land at full draw.",
        "parts": [
            {"sprite": "archer_front_arm", "parent": "archer_torso",
             "position": u(A_SHOULDER_FRONT), "rotation": 0, "order": 0},
            {"sprite": "archer_legs", "parent": None, "position": [0, 0], "rotation": 0,
             "order": 1},
            {"sprite": "archer_torso", "parent": None, "position": u(A_HIP), "rotation": 0,
             "order": 2},
            {"sprite": "archer_head", "parent": "archer_torso", "position": u(A_NECK),
             "rotation": 0, "order": 3},
            {"sprite": "bow", "parent": "archer_front_arm", "position": u((A_REACH, 0)),
             "rotation": 0, "order": 4},
            {"sprite": "arrow", "parent": "archer_torso", "position": u(A_SHOULDER_BACK),
             "rotation": 0, "order": 5},
            {"sprite": "archer_back_upperarm", "parent": "archer_torso",
             "position": u(A_SHOULDER_BACK), "rotation": 165, "order": 6},
            {"sprite": "archer_back_forearm", "parent": "archer_back_upperarm",
             "position": u((A_UPPER, 0)), "rotation": -180, "order": 7},
        ],
        "alternative": {"sprite": "archer_back_arm", "parent": "archer_torso",
                        "position": u(A_SHOULDER_BACK), "rotation": 0, "order": 6,
                        "note": "the straight back arm, e.g. reaching to the bow when idle"},
        "bow_grip_to_nock": round((A_SHOULDER_FRONT[0] + A_REACH - A_SHOULDER_BACK[0]
                                   - (-A_UPPER + A_FORE)) / 100.0, 4),
        "height": 4.2,
    }
    reg.rigs["person"] = {
        "note": "Positions local to the parent's pivot, in world units; root at the person's "
                "feet (x = 0, y = -2.5). The person faces left. Arms hang down at rotation 0; "
                "the rest pose raises them a little.",
        "parts": [
            {"sprite": "person_arm_far", "parent": "person_torso",
             "position": u(P_SHOULDER_FAR), "rotation": 22, "order": 0},
            {"sprite": "person_legs", "parent": None, "position": [0, 0], "rotation": 0,
             "order": 1},
            {"sprite": "person_torso", "parent": None, "position": u(P_HIP), "rotation": 0,
             "order": 2},
            {"sprite": "person_head", "parent": "person_torso", "position": u(P_NECK),
             "rotation": 0, "order": 3},
            {"sprite": "person_arm_near", "parent": "person_torso",
             "position": u(P_SHOULDER_NEAR), "rotation": -18, "order": 4},
            {"sprite": "apple", "parent": "person_head", "position": u(add(P_APPLE, (0, 25 * props.APPLE_SCALE))),
             "rotation": 0, "order": 5},
        ],
        "height": 4.4,
    }
