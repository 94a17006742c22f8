"""What the module's suites share: the test models and orrelin-frame, the tool whose frames and
messages the module must match."""
import os
import pathlib
import subprocess

import pytest

MODELS = pathlib.Path(os.environ.get("ORRELIN_SOURCE_DIR", pathlib.Path(__file__).parents[2])) / "tests" / "models"


@pytest.fixture
def models():
    return MODELS


def frame_tool(*args):
    """Runs orrelin-frame; returns its exit status and its stderr."""
    run = subprocess.run([os.environ["ORRELIN_FRAME_TOOL"], *map(str, args)],
                         capture_output=True, text=True, check=False)
    return run.returncode, run.stderr


@pytest.fixture
def tool():
    return frame_tool
