"""pip installs the package without the network, into a venv that sees
Debian's own packages (setuptools from python3-setuptools)."""

import os
import shutil
import subprocess
import sys

import pytest

PYTHON_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    root = tmp_path_factory.mktemp("install")
    # A copy: pip builds in the tree it is given, and the sources stay clean.
    source = root / "source"
    shutil.copytree(PYTHON_DIR, source, ignore=shutil.ignore_patterns("tests", "__pycache__"))
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", root / "venv"], check=True)
    python = root / "venv" / "bin" / "python"
    done = subprocess.run(
        [python, "-m", "pip", "install", "--no-index", "--no-build-isolation", "--no-cache-dir", source],
        capture_output=True, text=True, timeout=240, stdin=subprocess.DEVNULL,
    )
    assert done.returncode == 0, done.stdout + done.stderr
    return root, python


def installed_python(venv, code):
    root, python = venv
    environment = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    done = subprocess.run(
        [python, "-B", "-c", code], cwd=root, env=environment, capture_output=True, text=True, timeout=60
    )
    assert done.returncode == 0, done.stderr
    return done.stdout.split()


def test_pip_installs_the_package_into_the_venv(build, venv):
    root, _ = venv
    where, answer = installed_python(
        venv,
        "import quenda\n"
        "print(quenda.__file__)\n"
        f"print(quenda.load(build_tree={build.directory!r}).Read_Status())\n",
    )
    assert where.startswith(str(root / "venv" / "lib")) and where.endswith("site-packages/quenda/__init__.py")
    assert answer == str(2**32 - 2)  # no port open


def test_the_package_has_the_librarys_version(request, venv):
    project_version = request.config.getoption("--project-version")
    if not project_version:
        pytest.skip("--project-version not given")
    (installed,) = installed_python(venv, "import importlib.metadata as m; print(m.version('quenda'))")
    assert installed == project_version
