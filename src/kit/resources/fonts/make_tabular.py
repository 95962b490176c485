#!/usr/bin/python3
# Builds the "Inter Tabular" faces from Debian's fonts-inter: the digits are mapped straight to
# their tabular ("tnum") forms, since Qt 6.4 cannot switch OpenType features on, and the face is
# cut down to Latin, Cyrillic and the punctuation that figures use.
# Usage: make_tabular.py /usr/share/fonts/opentype/inter <out dir>
import sys
from fontTools.ttLib import TTFont
from fontTools import subset

WEIGHTS = ["Regular", "Medium", "SemiBold", "Bold", "ExtraBold"]
UNICODES = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + list(range(0x400, 0x460)) \
    + list(range(0x2009, 0x202F)) + [0x2212, 0x202F]


def tnum_map(font):
    gsub = font["GSUB"].table
    mapping = {}
    for rec in gsub.FeatureList.FeatureRecord:
        if rec.FeatureTag != "tnum":
            continue
        for index in rec.Feature.LookupListIndex:
            for sub in gsub.LookupList.Lookup[index].SubTable:
                if hasattr(sub, "ExtSubTable"):
                    sub = sub.ExtSubTable
                if hasattr(sub, "mapping"):
                    mapping.update(sub.mapping)
    return mapping


def rename(font, family):
    for rec in font["name"].names:
        text = rec.toUnicode()
        if rec.nameID in (1, 16):
            rec.string = family
        elif rec.nameID in (3, 4, 6):
            rec.string = text.replace("Inter", family if rec.nameID != 6 else family.replace(" ", ""))
    font["name"].names = [r for r in font["name"].names if r.nameID not in (1, 2, 4, 16, 17, 3, 6)
                          or r.platformID == 3]


def main(src, out):
    for weight in WEIGHTS:
        font = TTFont(f"{src}/Inter-{weight}.otf")
        mapping = tnum_map(font)
        for table in font["cmap"].tables:
            for code in range(0x30, 0x3A):
                glyph = table.cmap.get(code)
                if glyph in mapping:
                    table.cmap[code] = mapping[glyph]
        options = subset.Options()
        options.layout_features = ["kern", "liga", "calt", "ccmp", "locl", "mark", "mkmk"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        sub = subset.Subsetter(options)
        sub.populate(unicodes=UNICODES)
        sub.subset(font)
        rename(font, "Inter Tabular")
        font.save(f"{out}/InterTabular-{weight}.otf")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
