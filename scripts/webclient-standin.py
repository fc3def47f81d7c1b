#!/usr/bin/env python3
"""A stand-in for the Corvane ALM web client on loopback, for the demo and the desktop test.
Records the path and query of every request in LOG (one line each), shows a page naming the
item, and writes its port to PORTFILE once it listens. Projects' names by ID: "ID=name".
   webclient-standin.py LOG PORTFILE [ID=name...]"""
import html, http.server, os, sys, urllib.parse

log, portfile = sys.argv[1], sys.argv[2]
# The web client knows its projects' names by ID: "ID=name" arguments.
NAMES = dict(a.split("=", 1) for a in sys.argv[3:])
ROUTES = {"requirementDocuments": "Requirement document", "requirements": "Requirement",
          "issues": "Issue", "testCases": "Test case", "testRuns": "Test run"}

class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(log, "a", encoding="utf-8") as f:
            f.write(self.path + "\n")
        if self.path == "/favicon.ico":
            self.send_error(404)
            return
        url = urllib.parse.urlsplit(self.path)
        parts = [p for p in url.path.split("/") if p]
        # /<base path>/<project ID>/<route>/<record ID>/...
        project, route, record = (parts[1:4] + ["", "", ""])[:3]
        rows = "".join("<tr><th>%s</th><td>%s</td></tr>" % (html.escape(k), html.escape(v))
                       for k, v in urllib.parse.parse_qsl(url.query))
        body = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>Corvane ALM web client</title>
<style>body{{font-family:sans-serif;margin:0;background:#f4f6f8;color:#1d2a36}}
header{{background:#1f4e79;color:white;padding:14px 24px;font-size:20px}}
main{{padding:24px}} .card{{background:white;border:1px solid #d0d7de;border-radius:6px;padding:20px;max-width:900px}}
h1{{margin:0 0 12px;font-size:26px}} code{{background:#eef1f4;padding:2px 6px;border-radius:4px;font-size:15px}}
table{{border-collapse:collapse;margin-top:14px}} th,td{{border:1px solid #d0d7de;padding:6px 12px;text-align:left}}
.note{{color:#57606a;margin-top:18px;font-size:14px}}</style></head><body>
<header>Corvane ALM &mdash; web client (stand-in on loopback)</header><main><div class="card">
<h1>{html.escape(ROUTES.get(route, route))} {html.escape(record)}</h1>
<p>Project <b>{html.escape(NAMES.get(project, "?"))}</b> (ID {html.escape(project)}), view <b>{html.escape("/".join(parts[4:]) or "item")}</b></p>
<p>Requested address: <code>{html.escape(self.path)}</code></p>
<table><tr><th>parameter</th><th>value</th></tr>{rows}</table>
<p class="note">Opened by the desktop through vlurlredirector from a vlstudio:// link.</p>
</div></main></body></html>""".encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(portfile + ".tmp", "w") as f:
    f.write(str(server.server_port))
os.rename(portfile + ".tmp", portfile)
server.serve_forever()
