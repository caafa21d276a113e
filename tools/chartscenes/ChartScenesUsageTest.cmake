# qb-chartscenes' command line: --help prints the usage and succeeds; a
# folder that looks like an option, or none, is refused with the usage;
# none of them writes anything into the working folder.
# Run with -DTOOL=<qb-chartscenes> -DWORK=<an empty folder>.
set(USAGE "usage: qb-chartscenes <folder>")
include("${CMAKE_CURRENT_LIST_DIR}/../ToolUsage.cmake")
expect("--help" 0)
expect("-h" 0)
expect("" 2)
expect("--pairs" 2)
expect("--pairs;--help" 0)
expect("--pairs;-o" 2)
expect("-x;box2d" 2)
