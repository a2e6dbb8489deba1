#!/usr/bin/python3
"""Reads a vCard file with Python's vobject and prints each card's fields as one JSON line:
an independent reader for the tests of what Quillfold writes."""
import base64
import io
import json
import sys

import vobject
import vobject.base

# vobject reads every value it has no rule for as text and keeps its first comma-separated
# item; a URI (URL, a 4.0 PHOTO's data: URI) holds commas of its own. Those values are taken
# from vobject's own logical lines instead, in the order the file holds them.
RAW_VALUES = {"URL": [], "PHOTO": []}


def types(line):
    out = []
    for value in line.params.get("TYPE", []):
        for one in value.split(","):
            one = one.strip().upper()
            if one and one not in out:
                out.append(one)
    return out


def lines(card, name):
    return card.contents.get(name, [])


def text(card, name):
    found = lines(card, name)
    return found[0].value if found else ""


def pieces(value):
    """A piece of N or ADR: vobject gives a list where the piece held commas."""
    return ",".join(value) if isinstance(value, list) else value


def uris(card, name):
    """The raw values of the card's lines of name, taken from RAW_VALUES in order."""
    return [RAW_VALUES[name.upper()].pop(0) for _ in lines(card, name)]


def photo(card):
    found = lines(card, "photo")
    raw = uris(card, "photo")
    if not found:
        return None
    value = found[0].value
    if isinstance(value, str):
        value = raw[0]
        if value.startswith("data:"):
            value = base64.b64decode(value.split(",", 1)[1])
    return {"bytes": len(value)}


def fields(card):
    name = text(card, "n")
    return {
        "fn": text(card, "fn"),
        "n": [pieces(name.family), pieces(name.given), pieces(name.additional),
              pieces(name.prefix), pieces(name.suffix)] if name else [],
        "nickname": text(card, "nickname"),
        "tels": [{"number": line.value, "types": types(line)} for line in lines(card, "tel")],
        "emails": [{"address": line.value, "types": types(line)} for line in lines(card, "email")],
        "adrs": [{"pobox": pieces(line.value.box), "extended": pieces(line.value.extended),
                  "street": pieces(line.value.street), "locality": pieces(line.value.city),
                  "region": pieces(line.value.region), "postcode": pieces(line.value.code),
                  "country": pieces(line.value.country), "types": types(line)}
                 for line in lines(card, "adr")],
        "org": text(card, "org") or [],
        "title": text(card, "title"),
        "bday": text(card, "bday"),
        "urls": uris(card, "url"),
        "categories": [c for line in lines(card, "categories") for c in line.value],
        "photo": photo(card),
        "note": text(card, "note"),
    }


with open(sys.argv[1], encoding="utf-8") as source:
    TEXT = source.read()
for logical, number in vobject.base.getLogicalLines(io.StringIO(TEXT)):
    name, params, value, group = vobject.base.parseLine(logical, number)
    if name.upper() in RAW_VALUES:
        RAW_VALUES[name.upper()].append(value)
for card in vobject.readComponents(TEXT):
    print(json.dumps(fields(card), ensure_ascii=False))
