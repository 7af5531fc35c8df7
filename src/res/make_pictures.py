#!/usr/bin/env python3
"""Writes the program's icons (icons/<id>.svg) and button bitmaps
(bitmaps/<NAME><state>.svg). Run from this folder after changing a picture."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------- icons, 32x32

def clock(tilt=0.0, hammer=0, rings=0, ring_colour="#f4b400"):
    """An alarm clock; tilt in degrees, hammer -1 left / 0 centre / 1 right,
    rings -1/1 draws sound marks on that side."""
    hx = {-1: 12.5, 0: 16, 1: 19.5}[hammer]
    marks = ""
    if rings:
        s = rings
        cx = 16 + s * 13.5
        marks = (
            f'<path d="M{cx - s*1.5:.1f},4 l{s*2.5:.1f},-2.5 M{cx - s*0.5:.1f},8 l{s*3:.1f},0 '
            f'M{cx - s*1.5:.1f},12 l{s*2.5:.1f},2.5" stroke="{ring_colour}" stroke-width="2" '
            f'stroke-linecap="round" fill="none"/>')
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <g transform="rotate({tilt} 16 18)">
    <path d="M10.5,27 L7.5,31 M21.5,27 L24.5,31" stroke="#5a1010" stroke-width="2.4" stroke-linecap="round"/>
    <path d="M3.5,10 A6,6 0 0 1 12,3.2 Z" fill="#f4b400" stroke="#7a5a00" stroke-width="1.2" stroke-linejoin="round"/>
    <path d="M28.5,10 A6,6 0 0 0 20,3.2 Z" fill="#f4b400" stroke="#7a5a00" stroke-width="1.2" stroke-linejoin="round"/>
    <path d="M16,7 L{hx},3" stroke="#3a3a3a" stroke-width="1.6" stroke-linecap="round"/>
    <circle cx="{hx}" cy="2.8" r="1.7" fill="#3a3a3a"/>
    <circle cx="16" cy="18" r="11.3" fill="#d8262b" stroke="#5a1010" stroke-width="1.4"/>
    <circle cx="16" cy="18" r="8.4" fill="#ffffff" stroke="#8a1a1a" stroke-width="0.8"/>
    <path d="M16,11.2 V12.8 M16,23.2 V24.8 M9.2,18 H10.8 M21.2,18 H22.8" stroke="#444" stroke-width="1.2"/>
    <path d="M16,18 L16,12.6 M16,18 L20.2,20.4" stroke="#1a1a1a" stroke-width="1.9" stroke-linecap="round"/>
    <circle cx="16" cy="18" r="1.3" fill="#d8262b"/>
  </g>
  {marks}
</svg>
'''


def pause_icon():
    return '''<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <circle cx="16" cy="16" r="14.5" fill="#2f6fd0" stroke="#173a70" stroke-width="1.6"/>
  <rect x="9.5" y="8.5" width="4.6" height="15" rx="1" fill="#ffffff"/>
  <rect x="17.9" y="8.5" width="4.6" height="15" rx="1" fill="#ffffff"/>
</svg>
'''


BELL = '''<path d="M16,3.5 C10.5,3.5 8.5,8 8.5,13 V19 L5.5,23.5 H26.5 L23.5,19 V13 C23.5,8 21.5,3.5 16,3.5 Z"
        fill="#f4b400" stroke="#7a5a00" stroke-width="1.6" stroke-linejoin="round"/>
  <path d="M11,9 C11.5,7 13,6 14.5,5.8" stroke="#fff3c4" stroke-width="1.4" fill="none" stroke-linecap="round"/>
  <circle cx="16" cy="26" r="3" fill="#7a5a00"/>
  <circle cx="16" cy="2.6" r="1.6" fill="#7a5a00"/>'''


def bell(crossed):
    cross = ""
    if crossed:
        cross = '''<path d="M4,4 L28,28" stroke="#ffffff" stroke-width="5.5" stroke-linecap="round"/>
  <path d="M4,4 L28,28" stroke="#d01c1c" stroke-width="3.2" stroke-linecap="round"/>'''
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  {BELL}
  {cross}
</svg>
'''


ICONS = {
    159: clock(),                                  # still (frame 0)
    158: clock(-9, -1, -1),                        # frame 1
    283: clock(8, 1, 1),                           # frame 2
    196: clock(-12, -1, -1),                       # frame 3, rings harder than frame 1
    128: clock(0, 0, 0),                           # frame 4, the program's icon
    195: clock(8, 1, 1),                           # frame 5 (tray)
    168: clock(8, 1, 1, ring_colour="#2f6fd0"),    # frame 5 (preview)
    154: pause_icon(),
    198: bell(False),
    208: bell(True),
}

# ------------------------------------------------------- button bitmaps, 20x18

FACE = "#d4d0c8"

def frame(state):
    if state == "D":
        return (f'<rect x="0" y="0" width="20" height="18" fill="#c4c0b8"/>'
                '<path d="M0.5,17.5 V0.5 H19.5" stroke="#404040" fill="none"/>'
                '<path d="M1.5,16.5 V1.5 H18.5" stroke="#808080" fill="none"/>'
                '<path d="M0.5,17.5 H19.5 V0.5" stroke="#ffffff" fill="none"/>')
    out = (f'<rect x="0" y="0" width="20" height="18" fill="{FACE}"/>'
           '<path d="M0.5,17.5 V0.5 H19.5" stroke="#ffffff" fill="none"/>'
           '<path d="M0.5,17.5 H19.5 V0.5" stroke="#404040" fill="none"/>'
           '<path d="M1.5,16.5 H18.5 V1.5" stroke="#808080" fill="none"/>')
    if state == "F":
        out += '<rect x="2.5" y="2.5" width="15" height="13" fill="none" stroke="#000" stroke-width="0.8" stroke-dasharray="1,1"/>'
    return out


def glyph(name, c):
    """c maps colour roles to colours; the disabled state greys them all."""
    if name == "SAVE":
        return (f'<path d="M4,3.5 H14.5 L16,5 V15 H4 Z" fill="{c["blue"]}" stroke="{c["ink"]}" stroke-width="1"/>'
                f'<rect x="6" y="4" width="7" height="4" fill="{c["white"]}"/>'
                f'<rect x="10.6" y="4.6" width="1.6" height="2.8" fill="{c["ink"]}"/>'
                f'<rect x="6" y="10" width="8" height="5" fill="{c["light"]}" stroke="{c["ink"]}" stroke-width="0.6"/>')
    if name == "COUPER":
        return (f'<path d="M7,3 L12.5,11.5 M13,3 L7.5,11.5" stroke="{c["ink"]}" stroke-width="1.3" stroke-linecap="round"/>'
                f'<circle cx="6.5" cy="13.2" r="2.3" fill="none" stroke="{c["red"]}" stroke-width="1.4"/>'
                f'<circle cx="13.5" cy="13.2" r="2.3" fill="none" stroke="{c["red"]}" stroke-width="1.4"/>')
    if name == "COPIER":
        return (f'<path d="M3.5,2.5 H9.5 L11,4 V11.5 H3.5 Z" fill="{c["white"]}" stroke="{c["ink"]}" stroke-width="1"/>'
                f'<path d="M8.5,6.5 H14.5 L16,8 V15.5 H8.5 Z" fill="{c["white"]}" stroke="{c["ink"]}" stroke-width="1"/>'
                f'<path d="M10,9.5 H14.5 M10,11.5 H14.5 M10,13.5 H13" stroke="{c["blue"]}" stroke-width="0.9"/>')
    if name == "COLLER":
        return (f'<rect x="3.5" y="3.5" width="9" height="12" rx="0.8" fill="{c["brown"]}" stroke="{c["ink"]}" stroke-width="1"/>'
                f'<rect x="5.5" y="2" width="5" height="2.8" rx="0.6" fill="{c["light"]}" stroke="{c["ink"]}" stroke-width="0.8"/>'
                f'<path d="M9.5,7.5 H15 L16.5,9 V16 H9.5 Z" fill="{c["white"]}" stroke="{c["ink"]}" stroke-width="1"/>'
                f'<path d="M11,11 H15 M11,13 H15" stroke="{c["blue"]}" stroke-width="0.9"/>')
    if name == "DUPLIQ":
        return (f'<rect x="3.5" y="2.5" width="9" height="9" fill="{c["yellow"]}" stroke="{c["ink"]}" stroke-width="1"/>'
                f'<rect x="7.5" y="6.5" width="9" height="9" fill="{c["yellow"]}" stroke="{c["ink"]}" stroke-width="1"/>'
                f'<path d="M12,8.5 V13.5 M9.5,11 H14.5" stroke="{c["green"]}" stroke-width="1.6"/>')
    if name == "UNDO":
        return (f'<path d="M6.5,8 H12 A3.5,3.5 0 0 1 12,15 H8" fill="none" stroke="{c["blue"]}" stroke-width="1.8" stroke-linecap="round"/>'
                f'<path d="M3.5,8 L7.5,4.2 V11.8 Z" fill="{c["blue"]}"/>')
    if name == "PRINT":
        return (f'<rect x="6" y="2.5" width="8" height="5" fill="{c["white"]}" stroke="{c["ink"]}" stroke-width="1"/>'
                f'<rect x="3.5" y="7.5" width="13" height="5.5" rx="1" fill="{c["grey"]}" stroke="{c["ink"]}" stroke-width="1"/>'
                f'<rect x="6" y="11" width="8" height="4.5" fill="{c["white"]}" stroke="{c["ink"]}" stroke-width="1"/>'
                f'<circle cx="14.5" cy="9.3" r="0.8" fill="{c["green"]}"/>')
    if name == "AIDE":
        return (f'<circle cx="10" cy="9" r="6.2" fill="{c["blue"]}" stroke="{c["ink"]}" stroke-width="0.8"/>'
                f'<path d="M7.8,7.3 A2.3,2.2 0 1 1 10.6,9.4 C10,9.7 10,10.2 10,11" fill="none" stroke="{c["white"]}" stroke-width="1.7" stroke-linecap="round"/>'
                f'<circle cx="10" cy="13.1" r="1" fill="{c["white"]}"/>')
    if name == "PIN":
        return (f'<path d="M10,11 L6.5,15.5" stroke="{c["ink"]}" stroke-width="1.3" stroke-linecap="round"/>'
                f'<path d="M8,6 L12,2.5 L17,7.5 L13.5,11.5 Z" fill="{c["red"]}" stroke="{c["ink"]}" stroke-width="0.9" stroke-linejoin="round"/>'
                f'<path d="M6,8.5 L14.8,14 L11.5,9 Z" fill="{c["red"]}" stroke="{c["ink"]}" stroke-width="0.9" stroke-linejoin="round"/>'
                f'<path d="M5.5,8 L11.5,14.5" stroke="{c["ink"]}" stroke-width="1.1"/>')
    if name == "MUSIK":
        return (f'<path d="M7.5,13 V4.5 L15,2.8 V11.5" fill="none" stroke="{c["ink"]}" stroke-width="1.3"/>'
                f'<path d="M7.5,4.5 L15,2.8 V5 L7.5,6.7 Z" fill="{c["ink"]}"/>'
                f'<ellipse cx="5.8" cy="13.3" rx="2.2" ry="1.7" fill="{c["violet"]}" stroke="{c["ink"]}" stroke-width="0.6"/>'
                f'<ellipse cx="13.3" cy="11.8" rx="2.2" ry="1.7" fill="{c["violet"]}" stroke="{c["ink"]}" stroke-width="0.6"/>')
    raise KeyError(name)


COLOURS = {"ink": "#1a1a1a", "blue": "#2a5cb8", "white": "#ffffff", "light": "#dcdcdc", "red": "#c62020",
           "brown": "#a8743a", "yellow": "#ffe566", "green": "#1f9a2f", "grey": "#9a9a9a", "violet": "#7a3fb0"}
GREYED = {k: ("#808080" if k in ("ink", "blue", "red", "brown", "green", "violet", "grey") else FACE)
          for k in COLOURS}


def bitmap(name, state):
    body = frame(state)
    if state == "X":
        embossed = glyph(name, {k: "#ffffff" for k in COLOURS})
        body += f'<g transform="translate(1 1)">{embossed}</g>' + glyph(name, GREYED)
    else:
        g = glyph(name, COLOURS)
        body += f'<g transform="translate(1 1)">{g}</g>' if state == "D" else g
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="20" height="18" viewBox="0 0 20 18">'
            f'{body}</svg>\n')


def name_day_picture():
    """The name-day window's picture: a bouquet of flowers tied with a ribbon, 48x48."""
    def flower(cx, cy, petal, heart):
        petals = "".join(
            f'<ellipse cx="{cx}" cy="{cy - 4.2}" rx="2.6" ry="4" fill="{petal}" stroke="#7a2a4a" '
            f'stroke-width="0.6" transform="rotate({a} {cx} {cy})"/>' for a in range(0, 360, 72))
        return petals + f'<circle cx="{cx}" cy="{cy}" r="2.2" fill="{heart}" stroke="#8a5a00" stroke-width="0.5"/>'
    stems = ('<path d="M24,42 L14,16 M24,42 L24,11 M24,42 L34,16 M24,42 L18,24 M24,42 L30,24" '
             'stroke="#2f7d32" stroke-width="1.6" stroke-linecap="round" fill="none"/>')
    leaves = ('<path d="M19,30 C13,29 10,25 9,22 C14,22 18,25 19,30 Z M29,30 C35,29 38,25 39,22 '
              'C34,22 30,25 29,30 Z" fill="#43a047" stroke="#1b5e20" stroke-width="0.7"/>')
    flowers = (flower(14, 15, "#e53962", "#ffd54f") + flower(34, 15, "#ab47bc", "#ffd54f")
               + flower(24, 10, "#ff8a65", "#fff176") + flower(18, 24, "#f8bbd0", "#ffb300")
               + flower(30, 24, "#fff59d", "#ff7043"))
    ribbon = ('<path d="M20,34 L28,34 L27,38 L21,38 Z" fill="#1e88e5" stroke="#0d47a1" stroke-width="0.7"/>'
              '<path d="M24,36 C20,40 17,42 15,46 M24,36 C28,40 31,42 33,46" stroke="#1e88e5" '
              'stroke-width="1.8" fill="none" stroke-linecap="round"/>')
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">'
            f'{stems}{leaves}{flowers}{ribbon}</svg>\n')


def about_picture():
    """The About page's picture: an hourglass on a tray-blue disc, 44x40."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="44" height="40" viewBox="0 0 44 40">'
            '<circle cx="22" cy="20" r="19" fill="#2a5cb8" stroke="#173a7a" stroke-width="1.2"/>'
            '<rect x="12" y="6" width="20" height="3" rx="1" fill="#8a5a00"/>'
            '<rect x="12" y="31" width="20" height="3" rx="1" fill="#8a5a00"/>'
            '<path d="M14,9 H30 C30,15 25,18 23.2,20 C25,22 30,25 30,31 H14 C14,25 19,22 20.8,20 '
            'C19,18 14,15 14,9 Z" fill="#eaf4ff" stroke="#173a7a" stroke-width="0.9"/>'
            '<path d="M16.5,12 H27.5 C27,15 23.5,17 22,19 C20.5,17 17,15 16.5,12 Z" fill="#f4b400"/>'
            '<path d="M22,21 L22,28 M16,30 C17,27 20,26 22,26 C24,26 27,27 28,30 Z" '
            'stroke="#f4b400" stroke-width="1" fill="#f4b400"/>'
            '</svg>\n')


def main():
    for icon_id, svg in ICONS.items():
        with open(os.path.join(HERE, "icons", f"{icon_id}.svg"), "w") as f:
            f.write(svg)
    for name in ["SAVE", "COUPER", "COPIER", "COLLER", "DUPLIQ", "UNDO", "PRINT", "AIDE", "PIN", "MUSIK"]:
        for state in "UDFX":
            if name == "AIDE" and state == "X":
                continue
            with open(os.path.join(HERE, "bitmaps", f"{name}{state}.svg"), "w") as f:
                f.write(bitmap(name, state))
    with open(os.path.join(HERE, "bitmaps", "ICONFETEU.svg"), "w") as f:
        f.write(name_day_picture())
    with open(os.path.join(HERE, "bitmaps", "ICONABOUTU.svg"), "w") as f:
        f.write(about_picture())


if __name__ == "__main__":
    main()
