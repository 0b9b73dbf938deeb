"""Whether a program was built with AddressSanitizer or ThreadSanitizer: its
runtime takes time of its own and descriptors of its own, which some tests
must allow for."""
import re
import subprocess


def sanitized(program):
    symbols = subprocess.run(["nm", "-D", program], capture_output=True, text=True).stdout
    return re.search(r" __(a|t)san_init$", symbols, re.M) is not None
