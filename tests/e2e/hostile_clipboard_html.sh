#!/usr/bin/env bash
# Rich text that names files and a server: images, a style sheet, an import
# and a link. Pasting loads none of them. The files are FIFOs with a writer
# waiting on each, so a reader would show (and a program that opened one
# without a writer would hang); the server records any connection.
. "$(dirname "$0")/lib.sh"

printf '[MainWindow]\r\nLanguage=English\r\n' >"$APP/lexora.ini"
waiting=()
for name in image.png style.css import.css; do
  mkfifo "$WORK/$name"
  # Opening a FIFO for writing returns only once a reader opens it.
  (exec 3>"$WORK/$name" && touch "$WORK/$name.opened") &
  waiting+=($!)
done
python3 -c '
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(5)
print(server.getsockname()[1], flush=True)
server.accept()
open(sys.argv[1], "w").close()
' "$WORK/network.used" >"$WORK/port" &
waiting+=($!)
trap 'kill "${waiting[@]}" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 50); do [ -s "$WORK/port" ] && break; sleep 0.1; done
port=$(cat "$WORK/port")
[ -n "$port" ] || fail "the test server did not start"

start_app
cat >"$WORK/clip.html" <<HTML
<html><head>
<link rel="stylesheet" href="file://$WORK/style.css">
<style>@import url("file://$WORK/import.css");</style>
</head><body>
<p>The <b>qzxvrich</b> word <img src="file://$WORK/image.png"> and
<a href="http://127.0.0.1:$port/page">a link</a> <img src="http://127.0.0.1:$port/x.png">
<img src="$WORK/image.png" width="40"> with more text.</p>
</body></html>
HTML
xclip -selection clipboard -t text/html -i "$WORK/clip.html"
wait_clip "qzxvrich" 30

# The editor shows the text with its images; the rest of it is checked too.
focus "$WINDOW"
keys alt+c
wait_dialog
keys Return
wait_no_dialog
text=$(clip_get)
case "$text" in
  *"qzxvrich word"*"a link"*"with more text."*) ;;
  *) fail "the checked rich text came back as '$text'" ;;
esac

clip_set "the dgo barks"
wait_clip "dgo"
close_app

for name in image.png style.css import.css; do
  [ ! -e "$WORK/$name.opened" ] || fail "the program opened $name, which the pasted text only names"
done
[ ! -e "$WORK/network.used" ] || fail "the program connected to the server the pasted text names"
