#!/usr/bin/python3
"""The report designer in a real browser (Chromium headless, driven by Selenium).

Starts `quorvanereport design` on the database it is given, edits the report's layout through
the page as a user would (moves a label, changes a field, adds a group with a sum), previews it,
saves it and closes; then opens the report again and finds the changes. One browser session
for both openings. Exits 0 when every check passed; prints what failed otherwise.

    navegador_designer.py TOOL DATABASE CODE WORKDIR
"""
import base64
import json
import re
import subprocess
import sys
import time
import urllib.error
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

TOOL, DATABASE, CODE, WORKDIR = sys.argv[1:5]
STARTED = time.time()


def step(name):
    """Progress with the seconds since the start, shown when the test fails."""
    print(f"{time.time() - STARTED:6.1f}s {name}", flush=True)


def start_designer():
    """Starts the program; returns the process and the address it printed."""
    out = open(f"{WORKDIR}/designer.out", "w+")
    proc = subprocess.Popen(
        [TOOL, "design", CODE, "-pathdb", DATABASE, "-userdb", "SYSDBA", "-passdb", "masterkey",
         "-param", "INICIO=01/03/2024"], stdout=out, stderr=subprocess.STDOUT)
    deadline = time.time() + 60
    while time.time() < deadline:
        out.seek(0)
        m = re.search(r"http://127\.0\.0\.1:\d+/\?token=[0-9a-f]{32}", out.read())
        if m:
            return proc, m.group(0)
        if proc.poll() is not None:
            out.seek(0)
            sys.exit("o designer terminou sem abrir: " + out.read())
        time.sleep(0.1)
    proc.kill()
    sys.exit("o designer não mostrou o endereço")


def status_of(url):
    try:
        return urllib.request.urlopen(url, timeout=10).status
    except urllib.error.HTTPError as e:
        return e.code


def request(url, method, body):
    """Status and parsed JSON answer of a call of the page's API (body: bytes)."""
    req = urllib.request.Request(url, data=body, method=method,
                                 headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=60) as r:
            return r.status, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.read()


def refused(url, method, body, reason, proc):
    """The call is answered 400 with `reason` in its message, and the designer lives on."""
    status, answer = request(url, method, body)
    check(status == 400, f"{method} {url.split('?')[0]}: {status} {answer[:200]!r}")
    message = json.loads(answer)["erro"]
    check(reason in message, f"a recusa não diz o motivo: {message}")
    check(proc.poll() is None, "o designer caiu")


def bad_requests(proc, url):
    """Bodies a careless or hostile page may send: each refused with its reason, none fatal."""
    base, token = url.split("/?")
    api = lambda path: f"{base}{path}?{token}"  # noqa: E731
    deep = b'{"leiaute": ' + b"[" * 100000 + b"]" * 100000 + b', "resposta": "nao"}'
    refused(api("/api/fechar"), "POST", deep, "níveis aninhados", proc)
    refused(api("/api/fechar"), "POST", b"[1, 2]", "objeto JSON", proc)
    refused(api("/api/fechar"), "POST", b'{"resposta": 5, "leiaute": {}}', "Resposta inválida",
            proc)
    for path, method in (("/api/leiaute", "PUT"), ("/api/previa", "POST"),
                         ("/api/salvar", "POST"), ("/api/fechar", "POST")):
        refused(api(path), method, b"[" * 5000 + b"]" * 5000, "níveis aninhados", proc)
        refused(api(path), method, b" " * (33 << 20), "passa de 32 MB", proc)
    # A layout whose page header leaves the page no room is not stored.
    status, answer = request(api("/api/relatorio"), "GET", None)
    layout = json.loads(answer)["leiaute"]
    layout["main"]["pageHeader"]["height"] = 300
    refused(api("/api/salvar"), "POST", json.dumps(layout).encode(),
            "o cabeçalho de página de 300 mm", proc)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def wait_for(driver, css, timeout=30):
    return WebDriverWait(driver, timeout).until(lambda d: d.find_element(By.CSS_SELECTOR, css))


def component(driver, name):
    return driver.find_element(By.CSS_SELECTOR, f'.comp[data-name="{name}"]')


def prop(driver, key):
    return driver.find_element(By.ID, "prop-" + key)


def type_into(driver, key, text):
    field = prop(driver, key)
    field.clear()
    field.send_keys(text + Keys.TAB)


def close(driver, proc, answer):
    driver.find_element(By.ID, "btn-close").click()
    driver.find_element(By.ID, "btn-close-" + answer).click()
    WebDriverWait(driver, 30).until(
        lambda d: d.find_element(By.ID, "encerrado").is_displayed())
    check(proc.wait(timeout=30) == 0, "o designer não terminou bem")


def first_opening(driver, proc, url):
    base = url.split("/?")[0]
    check(status_of(base + "/") == 403, "página sem o código de acesso não foi recusada")
    check(status_of(base + "/api/relatorio?token=" + "0" * 32) == 403,
          "código de acesso errado não foi recusado")

    bad_requests(proc, url)
    step("pedidos inválidos recusados")

    driver.get(url)
    wait_for(driver, "body[data-ready='1']")
    step("página carregada")

    # A page header that leaves no room on the page: Salvar says why and stores nothing.
    driver.find_element(By.CSS_SELECTOR, '.banda-titulo[data-band="pageHeader"]').click()
    type_into(driver, "band-height", "300")
    driver.find_element(By.ID, "btn-save").click()
    WebDriverWait(driver, 30).until(
        lambda d: "não deixam espaço" in d.find_element(By.ID, "status").text)
    driver.find_element(By.ID, "btn-undo").click()
    driver.find_element(By.CSS_SELECTOR, '.banda-titulo[data-band="pageHeader"]').click()
    check(float(prop(driver, "band-height").get_attribute("value")) < 300,
          "desfazer não devolveu a altura do cabeçalho")

    # Move a label 10 mm to the right (37.8 screen pixels at 100%).
    component(driver, "LBVENDEDOR").click()  # selecting draws the page again
    left = float(prop(driver, "left").get_attribute("value"))
    ActionChains(driver).drag_and_drop_by_offset(component(driver, "LBVENDEDOR"), 38, 0).perform()
    moved = float(prop(driver, "left").get_attribute("value"))
    check(abs(moved - (left + 10)) <= 0.5, f"o rótulo foi de {left} para {moved}")

    # The seller's column shows the date instead.
    component(driver, "DBVENDEDOR").click()
    fields = [o.get_attribute("value") for o in Select(prop(driver, "field")).options]
    check({"DATA", "VENDEDOR", "VALOR"} <= set(fields), f"campos oferecidos: {fields}")
    Select(prop(driver, "field")).select_by_value("DATA")
    check("[DATA]" in component(driver, "DBVENDEDOR").text, "o campo não mudou na página")

    # A group by date with the sum of the values in its footer.
    driver.find_element(By.ID, "btn-add-group").click()
    driver.find_element(By.CSS_SELECTOR, '.banda-titulo[data-band="groupFooter:0"]').click()
    Select(driver.find_element(By.ID, "add-type")).select_by_value("calc")
    driver.find_element(By.ID, "btn-add-comp").click()
    check(Select(prop(driver, "field")).first_selected_option.get_attribute("value") == "VALOR",
          "a soma não pegou o campo numérico")
    type_into(driver, "displayFormat", "#,##0.00")
    Select(prop(driver, "resetScope")).select_by_value("group")
    Select(prop(driver, "resetGroup")).select_by_value("GRUPO1")
    # Undo takes the last change back, redo brings it again.
    driver.find_element(By.ID, "btn-undo").click()
    check(Select(prop(driver, "resetGroup")).first_selected_option.get_attribute("value") == "",
          "desfazer não voltou")
    driver.find_element(By.ID, "btn-redo").click()
    check(Select(prop(driver, "resetGroup")).first_selected_option.get_attribute("value")
          == "GRUPO1", "refazer não voltou")

    step("editado")
    # The preview is our engine's PDF of the edited layout with the report's data.
    driver.find_element(By.ID, "btn-preview").click()
    wait_for(driver, "body[data-preview]")
    pdf64 = driver.execute_async_script(
        "const done = arguments[0];"
        "fetch(document.body.dataset.preview).then(r => r.arrayBuffer()).then(b => {"
        "  let s = ''; for (const x of new Uint8Array(b)) s += String.fromCharCode(x);"
        "  done(btoa(s)); });")
    with open(f"{WORKDIR}/previa.pdf", "wb") as f:
        f.write(base64.b64decode(pdf64))
    text = subprocess.run(["pdftotext", "-layout", f"{WORKDIR}/previa.pdf", "-"],
                          capture_output=True, text=True, check=True).stdout
    for total in ("1.350,40", "1.155,45"):  # the sales of 01/03 and of 02/03
        check(total in text, f"a visualização não tem a soma {total}:\n{text}")
    driver.find_element(By.ID, "btn-preview-close").click()

    step("visualizado")
    driver.find_element(By.ID, "btn-save").click()
    wait_for(driver, "body[data-saved]")

    # Cancel keeps the designer open; No then closes it (what was saved stays saved).
    driver.find_element(By.ID, "btn-close").click()
    check("Deseja salvar as alterações no relatório?" in
          driver.find_element(By.ID, "pergunta-texto").text, "a pergunta ao fechar mudou")
    driver.find_element(By.ID, "btn-close-cancel").click()
    WebDriverWait(driver, 30).until(
        lambda d: "continua aberto" in d.find_element(By.ID, "status").text)
    check(proc.poll() is None, "Cancelar fechou o designer")
    close(driver, proc, "no")
    return moved


def second_opening(driver, proc, url, moved):
    driver.get(url)
    wait_for(driver, "body[data-ready='1']")
    component(driver, "LBVENDEDOR").click()
    check(float(prop(driver, "left").get_attribute("value")) == moved, "o rótulo voltou")
    component(driver, "DBVENDEDOR").click()
    check(Select(prop(driver, "field")).first_selected_option.get_attribute("value") == "DATA",
          "o campo voltou")
    driver.find_element(By.CSS_SELECTOR, '.banda-titulo[data-band="groupFooter:0"]')
    component(driver, "CALC1").click()
    check(Select(prop(driver, "resetGroup")).first_selected_option.get_attribute("value")
          == "GRUPO1", "a soma do grupo não voltou")
    close(driver, proc, "no")


def main():
    options = webdriver.ChromeOptions()
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              "--window-size=1400,1000"):
        options.add_argument(a)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    step("navegador aberto")
    driver.set_script_timeout(60)
    proc = None
    try:
        proc, url = start_designer()
        step("designer aberto")
        moved = first_opening(driver, proc, url)
        step("primeira abertura feita")
        proc, url2 = start_designer()
        check(url2 != url, "o código de acesso se repetiu")
        second_opening(driver, proc, url2, moved)
    except Exception as e:  # noqa: BLE001 - report any failure with the page's state
        driver.save_screenshot(f"{WORKDIR}/falha.png")
        print(f"FALHOU: {type(e).__name__}: {e}")
        try:
            print("status da página:", driver.find_element(By.ID, "status").text)
        except Exception:  # noqa: BLE001
            pass
        return 1
    finally:
        driver.quit()
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
