#!/usr/bin/env bash
# Fails when a file under src/ or plugins/ includes a header of a higher layer.
# Layers, lowest first (a layer may include its own and any lower one):
#   platform <- kit <- raster <- document <- engine <- app, ui, actionmanager <- plugins
# app, ui and actionmanager are one layer and may include each other.
# A subsystem's subfolders (src/ui/window, src/engine/jobs, ...) belong to its layer.
set -euo pipefail
cd "${1:-"$(dirname "$0")/.."}"

find src plugins -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 awk '
    BEGIN {
      split("platform kit raster document engine app ui actionmanager plugins", names, " ")
      split("0 1 2 3 4 5 5 5 6", levels, " ")
      for (i in names) level[names[i]] = levels[i]
      bad = 0
    }
    FNR == 1 {
      n = split(FILENAME, part, "/")
      from = (part[1] == "plugins") ? "plugins" : part[2]
    }
    /^[ \t]*#[ \t]*include[ \t]*["<]/ {
      target = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", target)
      sub(/[">].*$/, "", target)
      slash = index(target, "/")
      if (slash == 0 || !(from in level)) next
      to = substr(target, 1, slash - 1)
      if ((to in level) && level[to] > level[from]) {
        printf "%s:%d: %s includes %s (a higher layer)\n", FILENAME, FNR, from, target
        bad = 1
      }
    }
    END {
      if (bad) print "layer order: platform <- kit <- raster <- document <- engine <- app, ui, actionmanager <- plugins"
      exit bad
    }'
