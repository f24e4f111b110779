#!/bin/sh
# The demonstration application: notes each start in started.log beside itself.
here=$(dirname "$0")
echo "Demo application $(cat "$here/VERSION") started at $(date +%T)" >> "$here/started.log"
