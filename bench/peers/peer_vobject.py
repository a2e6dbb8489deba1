#!/usr/bin/python3
"""peer_vobject INPUT OUTPUT: Python's vobject on the same file: every card read with
readComponents and written back with serialize()."""
import sys

import vobject


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: peer_vobject.py INPUT OUTPUT")
    with open(sys.argv[1], encoding="utf-8", newline="") as source:
        text = source.read()
    cards = 0
    with open(sys.argv[2], "w", encoding="utf-8", newline="") as out:
        for card in vobject.readComponents(text, ignoreUnreadable=True):
            out.write(card.serialize())
            cards += 1
    print(f"{cards} cards", file=sys.stderr)


main()
