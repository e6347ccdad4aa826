// The colour table file.
