; The Windows installer of Tarnwick, built by scripts/build-windows with Debian's makensis:
;   makensis -DVERSION=X.Y.Z -DPACKAGE=DIR -DICON=FILE -DOUTFILE=FILE win32/installer/tarnwick.nsi
; PACKAGE is the folder of the zip's files: the three programs, LICENSE.txt and README.txt.
;
; Started as it is, it installs for the current user, without administrator rights: the files
; under %LOCALAPPDATA%\Programs\Tarnwick, the keys under HKEY_CURRENT_USER. Started elevated
; ("Run as administrator") it installs for every user: Program Files and HKEY_LOCAL_MACHINE.
; /CurrentUser or /AllUsers on the command line chooses instead; /S installs silently and
; /D=DIR (the last argument, unquoted) chooses the folder, as in every NSIS installer.
;
; What it registers, each under Software\Classes of the chosen hive, for each file type whose
; box is ticked (all are, and a silent install takes them all):
;   .EXT                     opened by Tarnwick.EXT; the opener it had before is kept beside
;                            it as "Tarnwick.previous" and put back by the uninstaller
;   .EXT\OpenWithProgids     Tarnwick.EXT, so Tarnwick stays offered when another program
;                            takes the type over
;   Tarnwick.EXT             the type's name, the program's icon and the open command
;   SystemFileAssociations\.EXT\shell\Tarnwick   "Open with Tarnwick" in the file's menu
;   Applications\tarnwick.exe                   Tarnwick in "Open with", with its types
; The uninstaller removes what still runs the tarnwick.exe it installed, and nothing else.

Unicode true
; Debian's Wine and today's Windows start 64-bit programs; NSIS's default stub is 32-bit.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Tarnwick"
!define PUBLISHER "The Tarnwick developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"
!define CLASSES "Software\Classes"
; ERROR_ELEVATION_REQUIRED, the exit status of /AllUsers without administrator rights.
!define EXIT_ELEVATION_REQUIRED 740

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}. MIT License."

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\tarnwick.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Tarnwick"

!insertmacro MUI_PAGE_LICENSE "${PACKAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The open command of every file type, the one value by which the uninstaller knows the keys
; that are still this installation's.
!define OPEN_COMMAND '"$INSTDIR\tarnwick.exe" "%1"'

; "1" when this run installs or uninstalls for every user.
Var AllUsers

Function .onInit
  ; "Admin" only for a process that runs elevated: an administrator's ordinary start installs
  ; for that user.
  UserInfo::GetAccountType
  Pop $R0
  StrCpy $AllUsers 0
  ${If} $R0 == "Admin"
    StrCpy $AllUsers 1
  ${EndIf}
  ${GetParameters} $R1
  ClearErrors
  ${GetOptions} $R1 "/CurrentUser" $R2
  ${IfNot} ${Errors}
    StrCpy $AllUsers 0
  ${EndIf}
  ClearErrors
  ${GetOptions} $R1 "/AllUsers" $R2
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
    ${If} $R0 != "Admin"
      MessageBox MB_ICONSTOP "Installing Tarnwick for every user needs administrator rights: start the installer with $\"Run as administrator$\"." /SD IDOK
      SetErrorLevel ${EXIT_ELEVATION_REQUIRED}
      Quit
    ${EndIf}
  ${EndIf}
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ; /D= has set the folder already; otherwise where Tarnwick is installed now, or the default.
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $INSTDIR == ""
    ${If} $AllUsers == 1
      StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Tarnwick" SectionProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${PACKAGE}\tarnwick.exe"
  File "${PACKAGE}\tarnwick-cli.exe"
  File "${PACKAGE}\tarnwick-samples.exe"
  File "${PACKAGE}\LICENSE.txt"
  File "${PACKAGE}\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\tarnwick.exe" "" "$INSTDIR\tarnwick.exe" 0

  WriteRegStr SHCTX "${CLASSES}\Applications\tarnwick.exe" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr SHCTX "${CLASSES}\Applications\tarnwick.exe\shell\open\command" "" '${OPEN_COMMAND}'

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarnwick.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

!macro Associate EXT DESCRIPTION
  ReadRegStr $0 SHCTX "${CLASSES}\.${EXT}" ""
  ${If} $0 != ""
  ${AndIf} $0 != "Tarnwick.${EXT}"
    WriteRegStr SHCTX "${CLASSES}\.${EXT}" "Tarnwick.previous" "$0"
  ${EndIf}
  WriteRegStr SHCTX "${CLASSES}\.${EXT}" "" "Tarnwick.${EXT}"
  WriteRegNone SHCTX "${CLASSES}\.${EXT}\OpenWithProgids" "Tarnwick.${EXT}"
  WriteRegStr SHCTX "${CLASSES}\Tarnwick.${EXT}" "" "${DESCRIPTION}"
  WriteRegStr SHCTX "${CLASSES}\Tarnwick.${EXT}\DefaultIcon" "" "$INSTDIR\tarnwick.exe,0"
  WriteRegStr SHCTX "${CLASSES}\Tarnwick.${EXT}\shell\open\command" "" '${OPEN_COMMAND}'
  WriteRegStr SHCTX "${CLASSES}\SystemFileAssociations\.${EXT}\shell\Tarnwick" "" "Open with Tarnwick"
  WriteRegStr SHCTX "${CLASSES}\SystemFileAssociations\.${EXT}\shell\Tarnwick" "Icon" "$INSTDIR\tarnwick.exe,0"
  WriteRegStr SHCTX "${CLASSES}\SystemFileAssociations\.${EXT}\shell\Tarnwick\command" "" '${OPEN_COMMAND}'
  WriteRegNone SHCTX "${CLASSES}\Applications\tarnwick.exe\SupportedTypes" ".${EXT}"
!macroend

SectionGroup /e "File types opened by Tarnwick" SectionTypes
  Section ".azp  AZP archives" SectionAzp
    !insertmacro Associate azp "AZP archive"
  SectionEnd
  Section ".gdg  GDG gadget banks" SectionGdg
    !insertmacro Associate gdg "GDG gadget bank"
  SectionEnd
  Section ".spr  SPR sprite files" SectionSpr
    !insertmacro Associate spr "SPR sprite file"
  SectionEnd
  Section ".stm  STM sprite files" SectionStm
    !insertmacro Associate stm "STM sprite file"
  SectionEnd
  Section ".pix  PIX picture banks" SectionPix
    !insertmacro Associate pix "PIX picture bank"
  SectionEnd
  Section ".sfx  SFX sound banks" SectionSfx
    !insertmacro Associate sfx "SFX sound bank"
  SectionEnd
SectionGroupEnd

Section -Announce
  ; SHCNE_ASSOCCHANGED: Explorer shows the new icons and commands at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} "The window, tarnwick-cli, the sample maker and a Start-menu entry."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionTypes} "Double-clicking a file of a ticked type opens it in Tarnwick; its menu gets $\"Open with Tarnwick$\" and it shows Tarnwick's icon."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionAzp} "Effects and vehicle art archives."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionGdg} "Gadget banks."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionSpr} "Sprite files with the .spr extension."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionStm} "Sprite files with the .stm extension."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPix} "Picture banks."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionSfx} "Sound banks."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The uninstaller works in the hive whose entry names its folder, whoever starts it: an
; installation for every user is removed with administrator rights, asked for when missing.
Function un.onInit
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 == "$INSTDIR"
    UserInfo::GetAccountType
    Pop $R1
    ${If} $R1 != "Admin"
      ${GetParameters} $R2
      ExecShell "runas" '"$EXEPATH"' "$R2"
      Quit
    ${EndIf}
    StrCpy $AllUsers 1
    SetShellVarContext all
  ${Else}
    StrCpy $AllUsers 0
    SetShellVarContext current
  ${EndIf}
FunctionEnd

; Removes the keys of .EXT that run this installation's tarnwick.exe, and gives the type back
; to the program that opened it before, if any; a type another program or another Tarnwick has
; taken over since is left as it is.
!macro Unassociate EXT
  ReadRegStr $0 SHCTX "${CLASSES}\Tarnwick.${EXT}\shell\open\command" ""
  ${If} $0 == '${OPEN_COMMAND}'
    DeleteRegKey SHCTX "${CLASSES}\Tarnwick.${EXT}"
    ReadRegStr $0 SHCTX "${CLASSES}\.${EXT}" ""
    ReadRegStr $1 SHCTX "${CLASSES}\.${EXT}" "Tarnwick.previous"
    ${If} $0 == "Tarnwick.${EXT}"
      ${If} $1 != ""
        WriteRegStr SHCTX "${CLASSES}\.${EXT}" "" "$1"
      ${Else}
        DeleteRegValue SHCTX "${CLASSES}\.${EXT}" ""
      ${EndIf}
    ${EndIf}
    DeleteRegValue SHCTX "${CLASSES}\.${EXT}" "Tarnwick.previous"
    DeleteRegValue SHCTX "${CLASSES}\.${EXT}\OpenWithProgids" "Tarnwick.${EXT}"
    DeleteRegKey /ifempty SHCTX "${CLASSES}\.${EXT}\OpenWithProgids"
    DeleteRegKey /ifempty SHCTX "${CLASSES}\.${EXT}"
  ${EndIf}
  ReadRegStr $0 SHCTX "${CLASSES}\SystemFileAssociations\.${EXT}\shell\Tarnwick\command" ""
  ${If} $0 == '${OPEN_COMMAND}'
    DeleteRegKey SHCTX "${CLASSES}\SystemFileAssociations\.${EXT}\shell\Tarnwick"
    DeleteRegKey /ifempty SHCTX "${CLASSES}\SystemFileAssociations\.${EXT}\shell"
    DeleteRegKey /ifempty SHCTX "${CLASSES}\SystemFileAssociations\.${EXT}"
  ${EndIf}
!macroend

Section Uninstall
  !insertmacro Unassociate azp
  !insertmacro Unassociate gdg
  !insertmacro Unassociate spr
  !insertmacro Unassociate stm
  !insertmacro Unassociate pix
  !insertmacro Unassociate sfx
  ReadRegStr $0 SHCTX "${CLASSES}\Applications\tarnwick.exe\shell\open\command" ""
  ${If} $0 == '${OPEN_COMMAND}'
    DeleteRegKey SHCTX "${CLASSES}\Applications\tarnwick.exe"
  ${EndIf}
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
  ; The hive may have had none of these before; an empty one serves nobody. The machine's list
  ; of installed programs is the system's, however empty.
  DeleteRegKey /ifempty SHCTX "${CLASSES}\Applications"
  DeleteRegKey /ifempty SHCTX "${CLASSES}\SystemFileAssociations"
  ${If} $AllUsers != 1
    DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
  ${EndIf}
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ; Only the files it installed: the folder may be one the user chose, holding other files.
  Delete "$INSTDIR\tarnwick.exe"
  Delete "$INSTDIR\tarnwick-cli.exe"
  Delete "$INSTDIR\tarnwick-samples.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
