# What the user typed or stored reaches the catalogue and the screen unchanged, on every path.
drammery_test(tst_typedtext edit options exchange)
# Quick edits committed when made: a child process is killed with SIGKILL after them.
drammery_test(tst_quickcommit edit)
