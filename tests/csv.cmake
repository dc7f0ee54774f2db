# The CSV sources on their own, so these tests build while other exchange work is in progress.
file(GLOB csv_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/exchange/Csv*.cpp ${PROJECT_SOURCE_DIR}/exchange/Csv*.h
     ${PROJECT_SOURCE_DIR}/exchange/ProgressReporter.cpp ${PROJECT_SOURCE_DIR}/exchange/ProgressReporter.h)
add_library(csvexchange STATIC ${csv_sources})
target_include_directories(csvexchange PUBLIC ${PROJECT_SOURCE_DIR}/exchange)
target_link_libraries(csvexchange PUBLIC view Qt6::Widgets)

drammery_test(tst_csvsplit csvexchange)
drammery_test(tst_csvexport csvexchange)
drammery_test(tst_csvimport csvexchange)
drammery_test(tst_csvform csvexchange)
