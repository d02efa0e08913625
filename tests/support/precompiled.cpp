// The library that builds the test binaries' precompiled headers: its one
// file is compiled with them, and every test binary reuses what they built.
