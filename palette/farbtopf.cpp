// Farbtopf, the palette editor.
