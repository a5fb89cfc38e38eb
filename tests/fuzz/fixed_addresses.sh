#!/bin/sh
# Runs a command with address-space layout randomisation off (setarch -R) where the
# system allows it, else as it is. The fuzz gate runs its targets this way: pointer
# values reach the targets' branches and comparisons, so with a random layout two runs
# from the same seed drift apart, and the inputs one run explores, and the time it
# takes, differ from the next.
if setarch -R true 2>/dev/null; then
  exec setarch -R "$@"
fi
exec "$@"
