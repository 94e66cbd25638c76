# The program's texts: the designed Chinese texts are the source texts, i18n/kelo_en.ts holds their English.
# The folders whose texts the client shows (the plug-in and the updater run in or for the client).
set(KELO_I18N_FOLDERS app catalogue core history platform plugin service support tasks ui update updater)
set(KELO_I18N_TS ${CMAKE_SOURCE_DIR}/i18n/kelo_en.ts)
set(KELO_LUPDATE_OPTIONS -source-language zh_CN -target-language en -locations none -silent)

# A target that brings ts up to date with the texts of folders: new texts come in unfinished, texts no longer in the
# sources leave.
function(kelo_add_lupdate target ts options folders)
    get_filename_component(name ${ts} NAME)
    add_custom_target(${target}
        COMMAND Qt6::lupdate ${options} -no-obsolete ${folders} -ts ${ts}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        COMMENT "Updating i18n/${name}"
        VERBATIM)
endfunction()

# `cmake --build build --target kelo_lupdate` brings the client's catalogue up to date.
kelo_add_lupdate(kelo_lupdate ${KELO_I18N_TS} "${KELO_LUPDATE_OPTIONS}" "${KELO_I18N_FOLDERS}")

# kelo's own words are English sources (scripts read them); i18n/kelo_cli_zh_CN.ts holds their Chinese.
set(KELO_CLI_I18N_FOLDERS cli)
set(KELO_CLI_I18N_TS ${CMAKE_SOURCE_DIR}/i18n/kelo_cli_zh_CN.ts)
set(KELO_CLI_LUPDATE_OPTIONS -source-language en -target-language zh_CN -locations none -silent)
kelo_add_lupdate(kelo_cli_lupdate ${KELO_CLI_I18N_TS} "${KELO_CLI_LUPDATE_OPTIONS}" "${KELO_CLI_I18N_FOLDERS}")
