#!/usr/bin/python3
"""The plant dashboard in a real browser: Chromium headless through its WebDriver logs in, sees a
tile turn red within 2 s of an out-of-control reading being committed by the station code, and
acknowledges the alarm with a cause, which the program's own event list, chart and report then carry. Refusals
(wrong password, expired session, a user without the right, a 10 MB request) are checked over HTTP,
and a characteristic named like SQL and markup stays text.

usage: test_browser.py BIN_DIR PG_STATE_FILE [SCREENSHOT_DIR]  (or VAROMET_SCREENSHOT_DIR)
Exit 77 (skipped) only when Chromium, its driver or python3-selenium is missing."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request
import uuid

SKIP = 77


def missing_browser():
    for program in ("chromium", "chromedriver"):
        if not shutil.which(program):
            return f"{program} is not installed (packages chromium, chromium-driver)"
    try:
        import selenium  # noqa: F401
    except ImportError:
        return "python3-selenium is not installed"
    return None


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)
    print("ok:", what)


def main():
    bin_dir, state_file = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else os.environ.get("VAROMET_SCREENSHOT_DIR")
    reason = missing_browser()
    if reason:
        print("SKIPPED: the browser test needs", reason)
        return SKIP
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait

    with open(state_file) as f:
        _dir, port, super_password = f.read().split()
    work = tempfile.mkdtemp(prefix="varomet-web.")
    processes = []
    try:
        env = dict(os.environ, HOME=work, VAROMET_NO_KEYCHAIN="1", VAROMET_DB_PASSWORD="s3cret;'x}",
                   QT_QPA_PLATFORM="offscreen")
        database = "plant_web_" + uuid.uuid4().hex[:10]
        psql = sorted(p for p in (os.path.join(d, "psql") for d in
                                  [os.path.join("/usr/lib/postgresql", v, "bin")
                                   for v in os.listdir("/usr/lib/postgresql")]) if os.path.exists(p))[-1]
        subprocess.run([psql, "-h", "127.0.0.1", "-p", port, "-U", "postgres", "-d", "postgres", "-q", "-c",
                        f"CREATE DATABASE {database} OWNER varomet"],
                       env=dict(env, PGPASSWORD=super_password), check=True)
        ini = os.path.join(work, "Apps.ini")
        with open(ini, "w") as f:
            f.write("[DatabaseImportRules]\nPlant=DatabaseType=POSTGRESQL,SqlServerName=127.0.0.1:%s,"
                    "SqlLogInType=SA,SqlUserName=varomet,SqlPassword=*,SqlDatabaseName=%s\n" % (port, database))
        cli = os.path.join(bin_dir, "varomet-cli")

        def plant(*args, stdin=None):
            r = subprocess.run([cli, "plant", *args, "--db-rule", "Plant", "--settings", ini], env=env,
                               input=stdin, capture_output=True, text=True, timeout=60)
            if r.returncode != 0:
                raise Failure(f"varomet-cli plant {' '.join(args)}: {r.stderr}")
            return r.stdout

        hostile = "bore'); DROP TABLE readings; --<b>x</b>"
        csv = os.path.join(work, "line.csv")
        with open(csv, "w") as f:
            f.write('"%s",width\n10,5\n11,6\n9,4\n10,5\n10.2,5.1\n9.8,4.9\n10.1,5\n9.9,5.1\n' %
                    hostile.replace('"', '""'))
        project = os.path.join(work, "line.vnx")
        subprocess.run([cli, "convert", csv, project, "--kind", "MultiTitle"], env=env, check=True,
                       capture_output=True)
        plant("register", "--project", project, "--line", "Line 1", "--station", "OP10", "--lock-limits")
        plant("user", "--user", "alice", "--may-acknowledge", stdin="alice-password\n")
        plant("user", "--user", "bob", stdin="bob-password\n")
        for value in (10.0, 10.1, 9.95):
            plant("append", "--characteristic", hostile, "--value", str(value))
            plant("append", "--characteristic", "width", "--value", str(value / 2))

        def start_server(*extra):
            p = subprocess.Popen([os.path.join(bin_dir, "varomet-server"), "--db-rule", "Plant", "--settings", ini,
                                  "--listen", "127.0.0.1:0", *extra], env=env, stdout=subprocess.PIPE, text=True)
            processes.append(p)
            line = p.stdout.readline()
            if not line.startswith("listening on "):
                raise Failure("varomet-server did not start: " + line)
            return line.split()[-1]

        base = start_server()
        # Long enough for a loaded machine to use the session once, short enough to wait out.
        short = start_server("--session-seconds", "3")

        class NoRedirect(urllib.request.HTTPRedirectHandler):
            def redirect_request(self, *args):
                return None

        opener = urllib.request.build_opener(NoRedirect)

        def request(url, data=None, cookie=None, content_type=None):
            req = urllib.request.Request(url, data=data)
            if cookie:
                req.add_header("Cookie", cookie)
            if content_type:
                req.add_header("Content-Type", content_type)
            try:
                with opener.open(req, timeout=30) as r:
                    return r.status, r.headers, r.read()
            except urllib.error.HTTPError as e:
                return e.code, e.headers, e.read()
            except urllib.error.URLError as e:
                # A server that went away says how it ended, not only that the connection failed.
                ended = [f"{p.args[0]} {' '.join(p.args[1:])}: exit {p.returncode}" for p in processes
                         if p.poll() is not None]
                raise Failure(f"{url}: {e.reason}; servers ended: {ended or 'none'}")

        def login(server, user, password):
            status, headers, _ = request(server + "/login", f"user={user}&password={password}".encode())
            cookie = headers.get("Set-Cookie", "")
            return status, cookie.split(";")[0], cookie

        status, _, _ = login(base, "alice", "wrong")
        check(status == 401, "a wrong password is refused")
        status, _, _ = login(base, "nobody", "alice-password")
        check(status == 401, "an unknown user is refused")
        check(request(base + "/api/states")[0] == 401, "states without a session are refused")
        status, bob, raw = login(base, "bob", "bob-password")
        check(status == 303 and "HttpOnly" in raw and "SameSite=Strict" in raw and "Max-Age=" in raw,
              "a session cookie is HttpOnly, SameSite and expires")
        events = json.loads(plant("events", "--format", "json"))["events"]
        status, _, body = request(base + "/api/ack", json.dumps({"event": 1, "cause": "x"}).encode(), bob,
                                  "application/json")
        check(status == 403, "a user without the right cannot acknowledge")
        status, _, _ = request(base + "/api/ack", b"x" * (10 * 1024 * 1024), bob, "application/json")
        check(status == 413, "a 10 MB request is refused")
        status, old, _ = login(short, "alice", "alice-password")
        check(status == 303 and request(short + "/api/states", cookie=old)[0] == 200, "a fresh session works")
        time.sleep(3.5)
        check(request(short + "/api/states", cookie=old)[0] == 401, "an expired session is refused")

        options = webdriver.ChromeOptions()
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                    "--window-size=1280,900", f"--user-data-dir={os.path.join(work, 'chromium')}"):
            options.add_argument(arg)
        options.binary_location = shutil.which("chromium")
        driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
        try:
            driver.get(base + "/")
            driver.find_element(By.ID, "user").send_keys("alice")
            driver.find_element(By.ID, "password").send_keys("alice-password")
            driver.find_element(By.ID, "login").click()
            wait = WebDriverWait(driver, 10)
            wait.until(lambda d: len(d.find_elements(By.CSS_SELECTOR, ".tile")) == 2)
            # Tiles are drawn afresh on every update: each look finds the tile by its name again, in one script.
            find = ("for (const t of document.querySelectorAll('.tile')) if (t.dataset.name === arguments[0]) "
                    "return t; return null;")

            def tile(script):
                return driver.execute_script("const t = (() => {" + find + "})(); " + script, hostile)

            check(tile("return t.querySelector('.name').textContent") == hostile and
                  tile("return t.getElementsByTagName('b').length") == 0,
                  "an SQL- and markup-looking name is shown as text")
            check(tile("return t.dataset.state") == "in-control", "the tile starts in control")
            check(driver.execute_script("return document.cookie") == "", "scripts cannot read the session cookie")

            plant("append", "--characteristic", hostile, "--value", "15", "--station", "OP10")
            committed = time.monotonic()

            WebDriverWait(driver, 5, poll_frequency=0.05).until(lambda d: tile("return t.dataset.state") == "alarm")
            seconds = time.monotonic() - committed
            print(f"tile turned red {seconds:.2f} s after the reading was committed")
            check(seconds <= 2.0, "the tile turns red within 2 s")
            check(tile("return getComputedStyle(t).borderLeftColor") == "rgb(211, 47, 47)", "the alarm tile is red")
            if shots:
                driver.save_screenshot(os.path.join(shots, "plant-web-dashboard.png"))
            tile("t.click()")
            form = wait.until(lambda d: d.find_element(By.CSS_SELECTOR, "#events form.ack"))
            wait.until(lambda d: d.execute_script(
                "const i = document.getElementById('chart'); return i.complete && i.naturalWidth > 0"))
            form.find_element(By.NAME, "cause").send_keys("tool wear")
            form.find_element(By.NAME, "action").send_keys("insert changed")
            form.find_element(By.TAG_NAME, "button").click()
            cause = wait.until(lambda d: d.find_element(By.CSS_SELECTOR, "#events .cause"))
            check(cause.text == "tool wear", "the acknowledgement shows its cause")
            if shots:
                driver.save_screenshot(os.path.join(shots, "plant-web-chart.png"))
            driver.find_element(By.ID, "close").click()
            wait.until(lambda d: tile("return t.dataset.state") == "in-control")
            print("ok: the acknowledged tile is back in control")
        finally:
            driver.quit()

        events = json.loads(plant("events", "--format", "json", "--characteristic", hostile))["events"]
        check(len(events) == 1 and events[0]["cause"] == "tool wear" and events[0]["acknowledged_by"] == "alice"
              and events[0]["action"] == "insert changed" and events[0]["value"] == 15,
              "the program's events carry the cause, the action and who acknowledged")

        # The cause on the chart the server serves, and on the program's own chart and report of the same
        # database: the chart page and the report table the chart window shows.
        note = "R1: tool wear / insert changed"
        _, alice, _ = login(base, "alice", "alice-password")
        status, _, svg = request(base + "/chart.svg?name=" + urllib.parse.quote(hostile), cookie=alice)
        check(status == 200 and note.encode() in svg, "the web chart marks the event with its cause")
        chinese = start_server("--language", "ChineseGB")
        _, alice_zh, _ = login(chinese, "alice", "alice-password")
        status, _, svg = request(chinese + "/chart.svg?name=" + urllib.parse.quote(hostile), cookie=alice_zh)
        check(status == 200 and "单值".encode() in svg and b"Individual value" not in svg,
              "a server in Chinese draws its charts in Chinese")
        outputs = {"chart": os.path.join(work, "chart.svg"), "report": os.path.join(work, "report.xlsx")}
        for command, out in outputs.items():
            r = subprocess.run([cli, command, "--kind", "IMR", "--n", "1", "--db-rule", "Plant", "--characteristic",
                                hostile, "--settings", ini, "--out", out], env=env, capture_output=True, text=True,
                               timeout=60)
            if r.returncode != 0:
                raise Failure(f"varomet-cli {command}: {r.stderr}")
        with open(outputs["chart"], "rb") as f:
            check(note.encode() in f.read(), "the program's chart marks the event with its cause")
        import openpyxl
        book = openpyxl.load_workbook(outputs["report"], read_only=True)
        cells = [c for sheet in book.worksheets for row in sheet.iter_rows(values_only=True) for c in row]
        check(cells.count(note) == 1, "the program's report carries the cause on the alarm's row")
        print("PASSED")
        return 0
    except Failure as e:
        print("FAILED:", e)
        return 1
    finally:
        for p in processes:
            p.terminate()
            p.wait(10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
