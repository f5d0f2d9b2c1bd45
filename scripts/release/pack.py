#!/usr/bin/env python3
"""Writes a zip or a .tar.gz that is the same bytes wherever and whenever it is made: entries sorted by name,
every time SOURCE_DATE_EPOCH, owner and group 0 without names, mode 644 (755 for a program).

  pack.py OUT.zip FILE...
  pack.py OUT.tar.gz --folder NAME FILE...   (the files inside NAME/, so that it unpacks into one folder)

Each FILE goes in under its own name, without its directory.
"""
import gzip
import io
import os
import sys
import tarfile
import time
import zipfile


def mode_of(path):
    return 0o755 if os.access(path, os.X_OK) else 0o644


def write_zip(out, files, epoch):
    # a zip's times are local calendar times from 1980 on, two seconds apart
    stamp = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))
    with zipfile.ZipFile(out, "w") as archive:
        for path in files:
            entry = zipfile.ZipInfo(os.path.basename(path), date_time=stamp)
            entry.create_system = 3  # Unix, so that the mode below is read
            entry.external_attr = (0o100000 | mode_of(path)) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as data:
                archive.writestr(entry, data.read(), compresslevel=9)


def write_tar_gz(out, folder, files, epoch):
    def entry(name, kind, mode, size=0):
        info = tarfile.TarInfo(name)
        info.type, info.mode, info.size, info.mtime = kind, mode, size, epoch
        info.uid = info.gid = 0
        info.uname = info.gname = ""
        return info

    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.USTAR_FORMAT) as archive:
        archive.addfile(entry(folder, tarfile.DIRTYPE, 0o755))
        for path in files:
            with open(path, "rb") as data:
                archive.addfile(entry(folder + "/" + os.path.basename(path), tarfile.REGTYPE, mode_of(path),
                                      os.path.getsize(path)), data)
    with open(out, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as gz:
        gz.write(buffer.getvalue())


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: pack.py OUT.zip FILE... | pack.py OUT.tar.gz --folder NAME FILE...")
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    out, rest = argv[1], argv[2:]
    if out.endswith(".tar.gz"):
        if len(rest) < 3 or rest[0] != "--folder":
            sys.exit("pack.py: a .tar.gz needs --folder NAME and files")
        folder, files = rest[1], rest[2:]
    else:
        folder, files = None, rest
    names = [os.path.basename(path) for path in files]
    if len(set(names)) != len(names):
        sys.exit("pack.py: two files of the same name")
    files = sorted(files, key=os.path.basename)
    temporary = out + ".partial"
    if folder:
        write_tar_gz(temporary, folder, files, epoch)
    else:
        write_zip(temporary, files, epoch)
    os.replace(temporary, out)


if __name__ == "__main__":
    main(sys.argv)
