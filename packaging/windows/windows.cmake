# Windows (MSVC with vcpkg; see CMakePresets.json): the programs with every DLL they load,
# Qt's plugins placed by windeployqt, the compiler's runtime, and an NSIS installer with a
# Start menu entry and "Open with" entries for the file types the window opens.
# Not built on the Linux machines this project is tested on.
set(QUILLFOLD_ICO ${CMAKE_CURRENT_SOURCE_DIR}/windows/quillfold.ico)

if(QUILLFOLD_BUILD_APP)
  # A window program (no console) with the project's icon.
  configure_file(windows/quillfold.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quillfold.rc @ONLY)
  target_sources(quillfold PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/quillfold.rc)
  set_target_properties(quillfold PROPERTIES WIN32_EXECUTABLE ON)
endif()

# The DLLs the programs link (libzip, zlib, pugixml, Qt, ...) come from vcpkg's bin folder;
# Windows' own stay out.
install(TARGETS ${QUILLFOLD_PROGRAMS}
  RUNTIME_DEPENDENCY_SET quillfold_dlls
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(quillfold_dll_dirs)
if(DEFINED VCPKG_INSTALLED_DIR AND DEFINED VCPKG_TARGET_TRIPLET)
  list(APPEND quillfold_dll_dirs ${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/bin)
endif()
install(RUNTIME_DEPENDENCY_SET quillfold_dlls
  PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
  POST_EXCLUDE_REGEXES ".*[/\\\\][Ss][Yy][Ss][Tt][Ee][Mm]32[/\\\\].*"
  DIRECTORIES ${quillfold_dll_dirs}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Qt's platform and style plugins and its translations, beside quillfold.exe.
if(QUILLFOLD_BUILD_APP)
  if(TARGET Qt6::windeployqt)
    get_target_property(QUILLFOLD_WINDEPLOYQT Qt6::windeployqt IMPORTED_LOCATION)
  endif()
  if(NOT QUILLFOLD_WINDEPLOYQT)
    find_program(QUILLFOLD_WINDEPLOYQT windeployqt
      HINTS ${QT6_INSTALL_PREFIX}/tools/Qt6/bin ${QT6_INSTALL_PREFIX}/bin REQUIRED)
  endif()
  install(CODE "
    execute_process(
      COMMAND \"${QUILLFOLD_WINDEPLOYQT}\" --release --no-compiler-runtime
              \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillfold.exe\"
      RESULT_VARIABLE quillfold_deploy_result)
    if(quillfold_deploy_result)
      message(FATAL_ERROR \"windeployqt failed: \${quillfold_deploy_result}\")
    endif()")
endif()

# The Microsoft C++ runtime DLLs, so a machine without Visual Studio runs the programs.
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
include(InstallRequiredSystemLibraries)

# The installer.
set(CPACK_GENERATOR NSIS)
set(CPACK_NSIS_DISPLAY_NAME Quillfold)
set(CPACK_NSIS_PACKAGE_NAME Quillfold)
set(CPACK_NSIS_MUI_ICON ${QUILLFOLD_ICO})
set(CPACK_NSIS_MUI_UNIICON ${QUILLFOLD_ICO})
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\quillfold.exe")
set(CPACK_NSIS_URL_INFO_ABOUT "https://github.com/quillfold/quillfold")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
if(QUILLFOLD_BUILD_APP)
  # A Start menu entry, and Quillfold in "Open with" for vCard, workbook and CSV files; the
  # user's default program for each type stays as it was.
  set(CPACK_PACKAGE_EXECUTABLES quillfold Quillfold)
  set(quillfold_progid "Software\\\\Classes\\\\Quillfold.Contacts")
  # CPack writes these into CPackConfig.cmake without escaping; each \\\\ is one \ in the
  # installer script and each \\\" one quote.
  set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
    WriteRegStr SHCTX '${quillfold_progid}' '' 'Quillfold'
    WriteRegStr SHCTX '${quillfold_progid}\\\\DefaultIcon' '' '$INSTDIR\\\\bin\\\\quillfold.exe,0'
    WriteRegStr SHCTX '${quillfold_progid}\\\\shell\\\\open\\\\command' '' '\\\"$INSTDIR\\\\bin\\\\quillfold.exe\\\" \\\"%1\\\"'")
  set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
    DeleteRegKey SHCTX '${quillfold_progid}'")
  foreach(extension .vcf .vcard .xlsx .csv)
    string(APPEND CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
    WriteRegStr SHCTX 'Software\\\\Classes\\\\${extension}\\\\OpenWithProgids' 'Quillfold.Contacts' ''")
    string(APPEND CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
    DeleteRegValue SHCTX 'Software\\\\Classes\\\\${extension}\\\\OpenWithProgids' 'Quillfold.Contacts'")
  endforeach()
endif()
