#!/usr/bin/python3
"""FtpSession and the whole update check against the curl tool, in one run
on the same local FTP server (tests/support/ftp_server.py, pyftpdlib):

 (a) one archive of MB megabytes of random bytes, downloaded in binary
     passive mode by `qx_ftp_bench download` (FtpSession, as the patch
     command uses it) and by `curl -o`;
 (b) a whole update check by `qx_ftp_bench check` (logon, the three ASCII
     downloads, manifest, POS version from a real PE, banner, marker) and a
     curl command fetching the same three files in ASCII mode over one
     connection, both in active mode. In passive mode the curl tool
     (7.88) now and then sits out its own one-second poll before it opens
     a data connection: when the server's EPSV answer comes at once, it is
     read but not acted on until the poll times out, and the reference
     swings between 0.01 s and 1.02 s with nothing of the utility's in it.
     In active mode it never waits on anything but the server.

Every job runs as its own process, timed from here (process start
included for both sides). One untimed warm-up each, then RUNS timed runs
each, alternating. Prints each median and their ratio qx / curl (below
1: faster than curl).

  bench/ftp_bench.py [build-folder]   (default build-bench, Release)
Environment: RUNS (default 7), MB (200).
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SRC = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SRC, "build-bench")
RUNS = int(os.environ.get("RUNS", "7"))
MB = int(os.environ.get("MB", "200"))

UPDATE_PASSWORD = "8157#RxP$"
UPLOAD_PASSWORD = "KpT_UpGrAdE&"


def cache_value(name, default):
    try:
        with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as f:
            for line in f:
                if line.startswith(name + ":"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return default


def build():
    if not os.path.exists(os.path.join(BUILD, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", SRC, "-B", BUILD, "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DQX_SANITIZE=OFF", "-DQX_BUILD_UI=OFF",
                        "-DQX_BUILD_TESTS=OFF", "-DQX_BUILD_BENCH=ON"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["ninja", "-C", BUILD, "qx_ftp_bench"], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(BUILD, "bench", "qx_ftp_bench")


def timed(argv, fresh=()):
    # Each job writes into fresh files and starts with no dirty pages of
    # the job before: otherwise one side pays for freeing the other's old
    # 200 MB file, or is held back while the kernel writes out what the
    # other side wrote, and the ratio swings with whoever ran first.
    for path in fresh:
        if os.path.exists(path):
            os.remove(path)
    os.sync()
    t0 = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - t0


def compare(label, qx_job, curl_job, check):
    qx_job()
    curl_job()
    check()
    qx_times, curl_times = [], []
    for i in range(RUNS):
        # Alternate which side goes first, so neither always meets a warm cache.
        jobs = [(qx_job, qx_times), (curl_job, curl_times)]
        if i % 2:
            jobs.reverse()
        for job, times in jobs:
            times.append(job())
            check()
    qx_med = statistics.median(qx_times)
    curl_med = statistics.median(curl_times)
    # The ratio of the medians, not the median of the ratios of runs taken
    # side by side: a burst of load from elsewhere spoils a pair when it
    # meets either of its runs, twice as often as it spoils one side's run.
    print("%s: qx median %.3f s, curl median %.3f s, ratio qx/curl %.2f"
          % (label, qx_med, curl_med, qx_med / curl_med))
    return qx_med / curl_med


def main():
    bench_bin = build()
    update_user = cache_value("QX_UPDATE_USER", "customer@vintaro.example")
    upload_user = cache_value("QX_UPLOAD_USER", "upload@vintaro.example")
    work = tempfile.mkdtemp(prefix="qx_ftp_bench.")
    server = None
    try:
        update_root = os.path.join(work, "update_account")
        upload_root = os.path.join(work, "upload_account")
        app_dir = os.path.join(work, "app") + "/"
        pos_dir = os.path.join(work, "pos")
        for d in (update_root, upload_root, app_dir, pos_dir):
            os.makedirs(d)

        archive = os.path.join(update_root, "version300.zip")
        with open(archive, "wb") as f:
            for _ in range(MB):
                f.write(os.urandom(1024 * 1024))
        note = "Fixed: receipt totals with more than 99 lines.\n"
        with open(os.path.join(update_root, "relnote.txt"), "w", encoding="ascii") as f:
            f.write(note * 400)
        with open(os.path.join(update_root, "patchnote.txt"), "w", encoding="ascii") as f:
            f.write(note * 100)
        with open(os.path.join(update_root, "version.ini"), "w", encoding="ascii") as f:
            f.write("[updates]\ncurrent=300\nparty_stop=295\n")
        pos_exe = os.path.join(pos_dir, "vintaro.exe")
        subprocess.run([sys.executable, os.path.join(SRC, "tests/fixtures/posexe/make_posexe.py"),
                        "--version", "2.9.6", "--output", pos_exe], check=True)

        port_file = os.path.join(work, "port")
        server = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(SRC, "tests/support/ftp_server.py"),
             "--port-file", port_file,
             "--update-user", update_user, "--update-password", UPDATE_PASSWORD,
             "--update-root", update_root,
             "--upload-user", upload_user, "--upload-password", UPLOAD_PASSWORD,
             "--upload-root", upload_root])
        deadline = time.time() + 20
        while not os.path.exists(port_file):
            if time.time() > deadline or server.poll() is not None:
                raise SystemExit("the FTP server did not start")
            time.sleep(0.05)
        with open(port_file, encoding="ascii") as f:
            port = int(f.read())
        endpoint = "127.0.0.1:%d" % port
        base = "ftp://127.0.0.1:%d/" % port
        credentials = "%s:%s" % (update_user, UPDATE_PASSWORD)

        size = os.path.getsize(archive)
        print("archive %d MB, %d timed runs each" % (size // (1024 * 1024), RUNS))
        out_qx = os.path.join(work, "qx.zip")
        out_curl = os.path.join(work, "curl.zip")

        def check_archives():
            for out in (out_qx, out_curl):
                if os.path.exists(out) and os.path.getsize(out) != size:
                    raise SystemExit("%s has the wrong size" % out)

        ratio_a = compare(
            "(a) %d MB download" % (size // (1024 * 1024)),
            lambda: timed([bench_bin, "download", endpoint, "version300.zip", out_qx], [out_qx]),
            lambda: timed(["curl", "-sS", "--user", credentials, base + "version300.zip",
                           "-o", out_curl], [out_curl]),
            check_archives)
        for out in (out_qx, out_curl):
            os.remove(out)

        curl_dir = os.path.join(work, "curl_app")
        os.makedirs(curl_dir)
        curl_check = ["curl", "-sS", "--ftp-port", "-", "--user", credentials]
        for name in ("relnote.txt", "patchnote.txt", "version.ini"):
            curl_check += [base + name + ";type=a", "-o", os.path.join(curl_dir, name)]

        def check_notes():
            for d in (app_dir, curl_dir):
                for name in ("relnote.txt", "patchnote.txt", "version.ini"):
                    path = os.path.join(d, name)
                    if os.path.exists(path):
                        with open(path, "rb") as a, open(os.path.join(update_root, name), "rb") as b:
                            if a.read() != b.read():
                                raise SystemExit("%s differs from the server's copy" % path)

        ratio_b = compare(
            "(b) whole check vs three curl fetches",
            lambda: timed([bench_bin, "check", endpoint, app_dir, pos_exe, "active"]),
            lambda: timed(curl_check),
            check_notes)
        print("ratios: download %.2f, check %.2f" % (ratio_a, ratio_b))
    finally:
        if server is not None:
            server.send_signal(signal.SIGTERM)
            try:
                server.wait(5)
            except subprocess.TimeoutExpired:
                server.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
