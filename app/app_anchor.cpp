// Keeps app a valid library while its units are being written.
