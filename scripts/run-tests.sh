# Sourced by the test scripts: run_tests runs ctest with the given arguments.
# A test that runs against the clock can lose to a machine too busy for real
# time; a failing test runs up to twice more, its first output stays in the
# log, and a fault that shows every time still fails the run.
run_tests() {
    ctest --output-on-failure --repeat until-pass:3 --timeout 900 "$@"
}
