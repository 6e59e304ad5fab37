#!/bin/bash
# Starts the program from its program folder; without a display it runs on
# a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/program/plattero
fi
exec build/program/plattero
