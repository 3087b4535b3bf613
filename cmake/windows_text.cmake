# Writes a text file as Windows programs read it: every line ends in CR LF,
# and with BOM set, a UTF-8 byte-order mark first, so that every Notepad
# takes the file for UTF-8.
# cmake -DSOURCE=<file> -DTARGET=<file> [-DBOM=ON] -P windows_text.cmake
file(READ ${SOURCE} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
if(BOM)
  string(ASCII 239 187 191 bom)
  set(text "${bom}${text}")
endif()
file(WRITE ${TARGET} "${text}")
