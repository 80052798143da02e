"""A loopback HTTP server for tests/stress/batch-survival.

Serves the HTML documentation under a folder (ordinary pages, an address per page and run) and
hostile pages: a script busy for good once loaded, a page that fills its memory, a page whose
process is ended when its far-down picture is asked for, a page that moves on once loaded and
one that never settles. The process ended is every engine page process under the pid written to
the file named by --victims (the batch's own).

    python3 stress_server.py PORT DOC_ROOT VICTIMS_FILE
"""

import http.server
import os
import signal
import sys
from pathlib import Path

PAGES = {
    "/hang.html": b"<title>hang</title><div style='height:2000px'></div>"
    b"<script>onload=()=>setTimeout(()=>{for(;;){}},100)</script>",
    "/resize.html": b'<title>x</title><script>addEventListener("resize",()=>{while(true){}})'
    b"</script>",
    "/oom.html": b"<title>oom</title><script>onload=()=>{const a=[];"
    b"for(;;)a.push(new Array(1e6).fill(1.5))}</script>",
    "/killed.html": b"<title>killed</title><div style='height:9000px;background:#aa0'></div>"
    b"<img loading='lazy' src='/kill.png' width='10' height='10'>",
    "/moving.html": b"<title>moving</title>"
    b"<script>onload=()=>setTimeout(()=>location.href='/target.html',10)</script>",
    "/target.html": b"<title>target</title><div style='height:2500px;background:#0aa'></div>",
    "/restless.html": b"<title>restless</title><div style='height:9000px'></div>"
    b"<img loading='lazy' src='/missing.png' onerror=\"location.href='/restless.html'\">",
}


def parent_of(pid):
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return 0
    return int(stat[stat.rfind(")") + 2 :].split()[1])


def is_zygote(pid):
    try:
        return b"--type=zygote" in Path(f"/proc/{pid}/cmdline").read_bytes()
    except OSError:
        return False


def kill_page_processes(victims_file):
    try:
        root = int(Path(victims_file).read_text().strip())
    except (OSError, ValueError):
        return
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        if not (is_zygote(pid) and is_zygote(parent_of(pid))):
            continue
        up = parent_of(pid)
        while up > 1 and up != root:
            up = parent_of(up)
        if up == root:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == "/kill.png":
            kill_page_processes(self.server.victims)
        if path in PAGES or path == "/kill.png":
            body = PAGES.get(path, b"")
            self.send_response(200)
            self.send_header("Content-Type", "text/html" if body else "image/png")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


def main():
    port, root, victims = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    os.chdir(root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.victims = victims
    server.serve_forever()


if __name__ == "__main__":
    main()
