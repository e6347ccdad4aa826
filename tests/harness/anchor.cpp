// Keeps the harness library valid while it is being written.
