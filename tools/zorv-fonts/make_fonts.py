"""Lays out the editor's embedded fonts in one folder, under the resource names the editor asks for.

    /usr/bin/python3 make_fonts.py <output folder>

The faces come from Debian's font packages (scripts/deps.sh installs them); the tab symbol face is
built from our own outlines. Each package's licence is copied beside the fonts, and the build ships
that folder with the plug-in.
"""

import os
import shutil
import sys

from fontTools.ttLib import TTCollection

import make_tab_font

ROBOTO = "/usr/share/fonts/truetype/roboto/unhinted"
LIBERATION = "/usr/share/fonts/truetype/liberation2"

# resource file name: (Debian package, source file). The DINPro slots take TrueType Roboto: any face
# of the right weight serves, and the font engine reads either outline format.
FACES = {
    "DINPro_Regular.otf": ("fonts-roboto-unhinted", ROBOTO + "/RobotoTTF/Roboto-Regular.ttf"),
    "DINPro_Medium.otf": ("fonts-roboto-unhinted", ROBOTO + "/RobotoTTF/Roboto-Medium.ttf"),
    "DINPro_Bold.otf": ("fonts-roboto-unhinted", ROBOTO + "/RobotoTTF/Roboto-Bold.ttf"),
    "Helvetica_Regular.ttf": ("fonts-liberation2", LIBERATION + "/LiberationSans-Regular.ttf"),
    "Helvetica_Bold.ttf": ("fonts-liberation2", LIBERATION + "/LiberationSans-Bold.ttf"),
    "HelveticaNeue_LT_67_MdCn.ttf": ("fonts-roboto-unhinted", ROBOTO + "/RobotoCondensed-Medium.ttf"),
    "DejaVuSans.ttf": ("fonts-dejavu-core", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
}
# Both Chinese slots share one face, embedded once: the first face of the collection.
CHINESE = ("FZHei_B01T.ttf", "fonts-wqy-microhei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")


def copy_licence(package, folder):
    source = "/usr/share/doc/%s/copyright" % package
    shutil.copyfile(source, os.path.join(folder, "licences", package + ".txt"))


def fresh(target, source):
    return os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source)


def main(folder):
    os.makedirs(os.path.join(folder, "licences"), exist_ok=True)
    missing = [path for _, path in FACES.values() if not os.path.exists(path)]
    if not os.path.exists(CHINESE[2]):
        missing.append(CHINESE[2])
    if missing:
        sys.exit("make_fonts: missing %s (run scripts/deps.sh)" % ", ".join(missing))

    for name, (package, source) in FACES.items():
        shutil.copyfile(source, os.path.join(folder, name))
        copy_licence(package, folder)

    name, package, source = CHINESE
    target = os.path.join(folder, name)
    if not fresh(target, source):  # extracting the face takes a second or two: only when it changed
        TTCollection(source).fonts[0].save(target)
    copy_licence(package, folder)

    # Roboto's and WenQuanYi's copyright files refer to the Apache licence text rather than quote it.
    shutil.copyfile("/usr/share/common-licenses/Apache-2.0", os.path.join(folder, "licences", "Apache-2.0.txt"))

    make_tab_font.build(os.path.join(folder, "NorvoxTab.ttf"))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_fonts.py <output folder>")
    main(sys.argv[1])
