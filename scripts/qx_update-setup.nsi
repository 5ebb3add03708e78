; The Windows installer of QX Update, built by makensis from the build
; folder (src/app/CMakeLists.txt passes the defines):
;   makensis -DVERSION=1.0.0 -DBIN_DIR=<bin> -DOUTFILE=<setup.exe> qx_update-setup.nsi
; It installs for the user who runs it, into a folder of the utility's own
; under the user's programs folder: the utility rewrites its settings file
; and replaces its own executable when it updates itself, which a folder
; under Program Files would refuse without elevation. "/S" installs and
; uninstalls without any window, for the vendor's roll-out.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "LogicLib.nsh"

!define PRODUCT "QX Update"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QXUpdate"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
Icon "${ICON_FILE}"
UninstallIcon "${ICON_FILE}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "Vintaro"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Vintaro"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "QX Update"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${BIN_DIR}\qx_update.exe"
  File "${BIN_DIR}\instructions.pdf"
  File "${BIN_DIR}\loadupdate.wmv"
  File "${BIN_DIR}\checkupdate.wmv"
  File "${BIN_DIR}\applyupdate.wmv"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\qx_update.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"
  ; It lives in the tray: started at each log-on of this user.
  WriteRegStr HKCU "${RUN_KEY}" "QXUpdate" '"$INSTDIR\qx_update.exe"'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Vintaro"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\qx_update.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  DeleteRegValue HKCU "${RUN_KEY}" "QXUpdate"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  ; What the installer put there; what the utility wrote beside it (its
  ; settings, its update log, downloaded notes) goes with the folder.
  Delete "$INSTDIR\qx_update.exe"
  Delete "$INSTDIR\instructions.pdf"
  Delete "$INSTDIR\loadupdate.wmv"
  Delete "$INSTDIR\checkupdate.wmv"
  Delete "$INSTDIR\applyupdate.wmv"
  Delete "$INSTDIR\uninstall.exe"
  RMDir /r "$INSTDIR"
SectionEnd
