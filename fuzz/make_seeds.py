#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses (fuzz/corpus/<name>/).

Reader and round-trip inputs start with three setting bytes: the low six
bits of the first two choose the buffer size of the stream read and of the
stream written (0 to 47 give 1 to 48 bytes, 48 to 58 larger sizes, 59 up
to 63 a buffer that holds everything); bit 6 of the first byte makes the
input unsized like a pipe (for the round trip: the writer's input, bit 7
the reader's); the third byte chooses the reader's line scan, modulo 5:
the best one, the portable one, AVX2, AVX2 with pext, AVX-512; for the
round trip its bit 7 makes the writer copy its lines in plain C++. Crash
inputs saved by a fuzzer are added next to these by hand.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def put(harness, name, data):
    folder = os.path.join(HERE, 'corpus', harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def varnel(source):
    out = b''
    for b in source:
        for i in range(8):
            out += b'00\r\n' if (b >> i) & 1 else b'0\r\n'
    return out


WHOLE = 0x3f
BEST, PORTABLE, AVX2, PEXT, AVX512 = range(5)

c = 'console'
put(c, 'menu_1_lf', b'1\n')
put(c, 'whole_dialogue', b'2\r\nin.txt\r\nout.txt\r\n\r\n')
put(c, 'crs_anywhere', b'\r1\r\n')
put(c, 'zero_byte_ends_line', b'1\x00abc\n')
put(c, 'empty', b'')
put(c, 'no_line_end', b'1')
put(c, 'multibyte', 'é€😀\n'.encode())
put(c, 'lf_as_following_byte', b'\xc2\na\n')
put(c, 'zero_as_following_byte', b'\xc2\x00\n')
put(c, 'overlong_lf', b'ab\xc0\x8acd\n')
put(c, 'above_unicode_range', b'\xf4\x90\x80\x80\xf7\xbf\xbf\xbf\n')
put(c, 'lone_surrogates', b'\xed\xa0\x80x\xed\xb0\x80\xed\xa0\x80\xed\xb0\x80\n')
put(c, 'ends_inside_sequence', b'ok\n\xe2\x82')
put(c, 'longer_than_console_buffer', b'x' * 5000 + b'\ny\n')

r = 'reader'
put(r, 'worked_example_buffer_1', bytes([0, 0, BEST]) + varnel(b'A'))
put(r, 'worked_example_passed_over', bytes([WHOLE, WHOLE, BEST]) +
    b'00\r\n\r\n0\r\n0\r\n000\r\n0\r\n0\r\n0\r\n00\r\n0\r\n00\r\n')
put(r, 'lf_alone_no_last_end', bytes([2, 0, BEST]) + varnel(b'A').replace(b'\r\n', b'\n')[:-1])
put(r, 'crs_inside_lines', bytes([3, 1, PORTABLE]) + b'0\r0\n\r0\r\n0\r\r\n' * 3)
put(r, 'zero_byte_line_end', bytes([4, 2, BEST]) + b'0\x000\n' * 5 + b'00\x00' * 6)
put(r, 'junk_lines', bytes([5, WHOLE, AVX2]) + b'\n000\n1\n 0\n0 \n\t00\n00\t\nabc\n' +
    varnel(b'\xff') + b'0000000\n')
put(r, 'bit_lines_7_15_16', bytes([6, 0, PEXT]) + varnel(b'\x81')[:-3] + b'\n\n' +
    varnel(b'\x7e\x18')[:-3] + b'\n' + varnel(b'\x42'))
put(r, 'no_line_feed', bytes([7, 3, BEST]) + varnel(b'A').replace(b'\n', b''))
put(r, 'utf8_signature', bytes([8, 9, BEST]) + b'\xef\xbb\xbf' + varnel(b'AB'))
put(r, 'unsized_buffer_5', bytes([0x44, 5, BEST]) + varnel(b'Hi\x00\n\r0'))
put(r, 'long_line_then_bits', bytes([9, 10, PORTABLE]) + b'0' * 300 + b'\n' + varnel(b'Z'))
put(r, 'lone_crs', bytes([10, 0, BEST]) + b'0\r0\r\r00\r\n0\n\r\r\n')
put(r, 'cut_mid_line', bytes([31, 47, BEST]) + varnel(b'xyz')[:-3])
put(r, 'utf16_text', bytes([48, 0, BEST]) + '00\r\n0\r\n'.encode('utf-16-le') * 4)
put(r, 'many_bytes_small_output', bytes([WHOLE, 0, BEST]) + varnel(bytes(range(256))))

t = 'round_trip'
put(t, 'empty_source', bytes([0, 0, BEST]))
put(t, 'byte_41_buffers_1', bytes([0, 0, BEST]) + b'A')
put(t, 'ab_whole_buffers', bytes([WHOLE, WHOLE, BEST]) + b'AB')
put(t, 'line_bytes', bytes([31, 30, BEST]) + b'\x00\x0a\x0d\x30\x0d\x0a')
put(t, 'all_256_values', bytes([16, 40, BEST]) + bytes(range(256)))
put(t, 'all_256_plain_encode', bytes([16, 3, 0x80 | PEXT]) + bytes(range(256)))
put(t, 'all_256_plain_encode_whole', bytes([WHOLE, WHOLE, 0x80 | BEST]) + bytes(range(256)))
put(t, 'all_256_unsized', bytes([0xd7, 55, BEST]) + bytes(range(255, -1, -1)))
put(t, 'varnel_file_as_source', bytes([33, 3, BEST]) + varnel(b'A'))
put(r, 'many_bytes_avx2', bytes([40, WHOLE, AVX2]) + varnel(bytes(range(0, 256, 3))))
put(r, 'many_bytes_pext', bytes([WHOLE, WHOLE, PEXT]) + varnel(bytes(range(255, 0, -2))))
put(r, 'many_bytes_portable', bytes([WHOLE, 20, PORTABLE]) + varnel(bytes(range(1, 256, 5))))
put(t, 'all_256_portable', bytes([50, 50, PORTABLE]) + bytes(range(256)))
put(t, 'all_256_avx2', bytes([WHOLE, WHOLE, AVX2]) + bytes(range(256)))
put(t, 'all_256_pext', bytes([0x80 | 53, 7, PEXT]) + bytes(range(256)))
put(r, 'many_bytes_avx512', bytes([WHOLE, 33, AVX512]) + varnel(bytes(range(7, 256, 4))))
put(t, 'all_256_avx512', bytes([0x40 | 58, WHOLE, AVX512]) + bytes(range(256)))

# Junk-laden files for each line scan: long runs of zeros across the
# 64-byte chunks of the vector scans, and random mixes of bit lines and
# near misses.
SCANS = {'best': BEST, 'portable': PORTABLE, 'avx2': AVX2, 'pext': PEXT, 'avx512': AVX512}
for scan, bits in SCANS.items():
    runs = b''
    for n in (62, 63, 64, 65, 66, 127, 128, 129, 200):
        runs += b'0' * n + (b'\n', b'\r\n', b'\x00')[n % 3] + varnel(bytes([n]))
    put(r, 'long_zero_runs_' + scan, bytes([WHOLE, WHOLE, bits]) + runs)

TOKENS = [b'0\r\n', b'00\r\n', b'0\n', b'00\n', b'\r\n', b'\n', b'000\r\n', b'0\x00',
          b'00\x00', b'0 \n', b' 0\n', b'1\n', b'\r', b'0\r0\n', b'0' * 70 + b'\n', b'x']
rng = 12345
def rand(n):
    global rng
    rng = (rng * 1103515245 + 12345) % 2 ** 31
    return (rng >> 8) % n
for i, (scan, bits) in enumerate(SCANS.items()):
    for j, first in enumerate((WHOLE, 0x40 | WHOLE, 52, 47)):
        body = b''
        while len(body) < 1500:
            # Mostly whole bit lines, so that the vector scans' fast runs start.
            body += varnel(bytes([rand(256)])) if rand(3) else TOKENS[rand(len(TOKENS))]
        put(r, 'junk_mix_%s_%d' % (scan, j), bytes([first, (WHOLE if j < 2 else 60 - j), bits]) + body)
