// Keeps app_base a valid library while its units are being written.
