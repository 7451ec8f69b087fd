# Where the manifest of one install (DESTDIR and PREFIX) is kept, for
# install.sh and uninstall.sh: one file per DESTDIR and PREFIX.
manifest_path() {
  key=$(printf '%s|%s' "$2" "$3" | md5sum | cut -c1-16)
  echo "$1/install-$key.txt"
}
