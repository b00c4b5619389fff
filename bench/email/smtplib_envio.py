#!/usr/bin/python3
"""The reference for bench_email: the same messages sent with Python's smtplib.

    smtplib_envio.py PORT CA USER PASSWORD HTML_FILE ATTACHMENT N

Sends N messages to 127.0.0.1:PORT as the service does: for each one a new connection,
STARTTLS with the server's certificate checked against CA, login, one message (the HTML text
as the body and the file attached), quit. Prints the seconds the N sends took.
"""
import os
import smtplib
import ssl
import sys
import time
from email.message import EmailMessage


def main():
    port, ca, user, password, html_file, attachment, n = sys.argv[1:8]
    with open(html_file, encoding="utf-8") as f:
        html = f.read()
    with open(attachment, "rb") as f:
        data = f.read()
    name = os.path.basename(attachment)
    context = ssl.create_default_context(cafile=ca)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    start = time.perf_counter()
    for _ in range(int(n)):
        m = EmailMessage()
        m["From"] = "ERP Quorvane <erp@loja.com.br>"
        m["To"] = "gerencia@loja.com.br"
        m["Subject"] = "Relatório do dia"
        m.set_content(html, cte="quoted-printable")
        m.add_attachment(data, maintype="application", subtype="pdf", filename=name)
        with smtplib.SMTP("127.0.0.1", int(port), timeout=30) as s:
            s.starttls(context=context)
            s.login(user, password)
            s.send_message(m)
    print("%.6f" % (time.perf_counter() - start))


if __name__ == "__main__":
    main()
