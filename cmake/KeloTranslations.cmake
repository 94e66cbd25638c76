# The program's texts: the designed Chinese texts are the source texts, i18n/kelo_en.ts holds their English.
# The folders whose texts the client shows (the plug-in and the updater run in or for the client).
set(KELO_I18N_FOLDERS app catalogue core history platform plugin service support tasks ui update updater)
set(KELO_I18N_TS ${CMAKE_SOURCE_DIR}/i18n/kelo_en.ts)
set(KELO_LUPDATE_OPTIONS -source-language zh_CN -target-language en -locations none -silent)

# `cmake --build build --target kelo_lupdate` brings the catalogue up to date with the sources: new texts come in
# unfinished, texts no longer in the sources leave.
add_custom_target(kelo_lupdate
    COMMAND Qt6::lupdate ${KELO_LUPDATE_OPTIONS} -no-obsolete ${KELO_I18N_FOLDERS} -ts ${KELO_I18N_TS}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Updating i18n/kelo_en.ts"
    VERBATIM)

# kelo's own words are English sources (scripts read them); i18n/kelo_cli_zh_CN.ts holds their Chinese.
set(KELO_CLI_I18N_FOLDERS cli)
set(KELO_CLI_I18N_TS ${CMAKE_SOURCE_DIR}/i18n/kelo_cli_zh_CN.ts)
set(KELO_CLI_LUPDATE_OPTIONS -source-language en -target-language zh_CN -locations none -silent)
add_custom_target(kelo_cli_lupdate
    COMMAND Qt6::lupdate ${KELO_CLI_LUPDATE_OPTIONS} -no-obsolete ${KELO_CLI_I18N_FOLDERS} -ts ${KELO_CLI_I18N_TS}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Updating i18n/kelo_cli_zh_CN.ts"
    VERBATIM)
