#!/usr/bin/env bash
# The client against the server's table over many hands: the consistency test of the unit tests (the client
# core in robot mode playing whole games at a qimbo-server table in one process, comparing the client's picture
# with the table's state at every quiet moment), run for GAMES games of HANDS hands.
#
#   tools/consistency-check.sh BUILD_DIR [GAMES [HANDS]]     (defaults: 70 games of 16 hands, 1 120 hands)
#
# Prints the figures (hands, quiet moments compared, differences, refused moves, the shortest time the open
# hands were in view) and exits 0 when there was no difference and no refused move.
set -euo pipefail

build=${1:?usage: tools/consistency-check.sh BUILD_DIR [GAMES [HANDS]]}
tests=$build/tests/qimbo_unit_tests
[[ -x $tests ]] || { echo "consistency-check: $tests is missing; build first (make build)" >&2; exit 1; }

QIMBO_CONSISTENCY_GAMES=${2:-70} QIMBO_CONSISTENCY_HANDS=${3:-16} \
  "$tests" --gtest_filter='Consistency.*' --gtest_brief=1
