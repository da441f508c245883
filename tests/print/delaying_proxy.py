#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A print server that is slow to answer: a proxy on a Unix socket in front
of a CUPS server's socket, which holds each request of the IPP operations
named in a control file for the time given there before passing it on.

    delaying_proxy.py LISTEN_SOCKET CUPS_SOCKET CONTROL_FILE

Each line of CONTROL_FILE is "OPERATION SECONDS": an IPP operation code in
hex (0005 Create-Job, 0002 Print-Job) or * for every request. The file is
read again at each request, so that a test changes the delays as it goes;
a missing or empty file delays nothing. Bytes from the server pass at once.
"""
import os
import socket
import sys
import threading
import time

METHODS = (b"POST ", b"GET ", b"PUT ", b"HEAD ", b"OPTIONS ", b"DELETE ")


def delay_for(control, operation):
    try:
        with open(control) as f:
            lines = f.read().split("\n")
    except OSError:
        return 0.0
    delay = 0.0
    for line in lines:
        parts = line.split()
        if len(parts) == 2 and (parts[0] == "*" or parts[0] == operation):
            delay = max(delay, float(parts[1]))
    return delay


def ipp_operation(buffer):
    """The operation of the request at the start of `buffer` ("GET" for a
    request without an IPP body), or None while more bytes are needed."""
    end = buffer.find(b"\r\n\r\n")
    if end < 0:
        return None
    head = buffer[:end].lower()
    if not buffer.startswith(b"POST "):
        return "GET"
    body = buffer[end + 4:]
    if b"transfer-encoding: chunked" in head:
        line = body.find(b"\r\n")
        if line < 0:
            return None
        body = body[line + 2:]
    if len(body) < 4:
        return None
    return "%02x%02x" % (body[2], body[3])


def client_to_server(client, server, control):
    buffer = b""
    at_request = True
    while True:
        data = client.recv(65536)
        if not data:
            break
        if at_request or data.startswith(METHODS):
            buffer += data
            operation = ipp_operation(buffer)
            if operation is None:
                at_request = True
                continue
            time.sleep(delay_for(control, operation))
            data, buffer, at_request = buffer, b"", False
        server.sendall(data)
    server.shutdown(socket.SHUT_WR)


def server_to_client(server, client):
    while True:
        data = server.recv(65536)
        if not data:
            break
        client.sendall(data)
    client.shutdown(socket.SHUT_WR)


def serve(client, upstream, control):
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        server.connect(upstream)
        back = threading.Thread(target=server_to_client, args=(server, client), daemon=True)
        back.start()
        client_to_server(client, server, control)
        back.join()
    except OSError:
        pass
    finally:
        server.close()
        client.close()


def main():
    listen, upstream, control = sys.argv[1:4]
    if os.path.exists(listen):
        os.unlink(listen)
    proxy = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    proxy.bind(listen)
    os.chmod(listen, 0o777)
    proxy.listen(64)
    while True:
        client, _ = proxy.accept()
        threading.Thread(target=serve, args=(client, upstream, control), daemon=True).start()


if __name__ == "__main__":
    main()
