# Reverse-DNS id of the desktop entry, the icon and the metadata, and the class (WM_CLASS) the
# program's windows carry so that docks link them to the entry. Change it here only.
set(TWILK_APP_ID "io.github.vestran.twilk")
