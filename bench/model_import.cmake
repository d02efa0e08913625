tessellon_add_bench(bench_model_import
  SOURCES model/import_bench.cpp
  LIBS core_import core_model core_localization core_foundation
)
