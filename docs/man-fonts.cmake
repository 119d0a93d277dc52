# Run with -DMAN_DIR=...: Doxygen writes code in man pages in font C, which
# groff 1.23 (Debian 13) cannot select on a terminal, warning of every use;
# CR (Courier) is the same font under a name every groff knows.
file(GLOB pages "${MAN_DIR}/*.3")
foreach(page IN LISTS pages)
  file(READ "${page}" text)
  string(REPLACE "\\fC" "\\f(CR" text "${text}")
  file(WRITE "${page}" "${text}")
endforeach()
