// Keeps the library buildable until the folder has its own sources.
