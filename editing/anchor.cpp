// Keeps this library valid while its units are being written.
