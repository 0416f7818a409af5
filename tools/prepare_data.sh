#!/usr/bin/env bash
# Makes the default data folder that `make run` starts the program on.
set -euo pipefail
data=$1
mkdir -p "$data"
