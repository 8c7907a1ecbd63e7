// Nothing of its own: the target that builds the screen libraries' precompiled header
// (cmake/Varno.cmake, varno_precompile_headers).
