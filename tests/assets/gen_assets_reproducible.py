"""The asset generators: two runs into empty folders give identical bytes, and a
bad data row stops a generator with a message naming file and line.

Run with Debian's Python: gen_assets_reproducible.py <source dir>
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

SOURCE = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.getcwd()
TOOLS = os.path.join(SOURCE, 'tools')
DATA = os.path.join(SOURCE, 'data')
ENV = dict(os.environ, SOURCE_DATE_EPOCH='0')


def run(tool, *args):
    return subprocess.run([sys.executable, os.path.join(TOOLS, tool)] + list(args), env=ENV,
                          capture_output=True, text=True)


def generate_all(root):
    """Every generator's output under root; the first failure stops the test."""
    work = os.path.join(root, 'work')
    res = os.path.join(root, 'bin', 'Resources')
    steps = [
        ('gen-emoticons', '--table', os.path.join(DATA, 'emoticons', 'emoticons.tsv'),
         '--cpp', os.path.join(work, 'builtinemoticondata.cpp'), '--resources', res,
         '--picture-list', os.path.join(work, 'emoticon-pictures.tsv')),
        ('gen-pictures', '--table', os.path.join(DATA, 'assets', 'pictures.tsv'),
         '--values', os.path.join(DATA, 'assets', 'picture-values.tsv'),
         '--skins', os.path.join(DATA, 'skins', 'themes.tsv'),
         '--extra', os.path.join(work, 'emoticon-pictures.tsv'),
         '--output', os.path.join(root, 'bin'), '--stamp', os.path.join(work, 'pictures.stamp')),
        ('gen-iconfont', '--table', os.path.join(DATA, 'iconfont', 'glyphs.tsv'),
         '--output', os.path.join(res, 'BaseConfig', 'tovaneimiconfont.ttf')),
        ('gen-fontconfig', '--table', os.path.join(DATA, 'fonts', 'aliases.tsv'),
         '--output', os.path.join(res, 'BaseConfig', 'fonts.conf')),
        ('gen-translations', '--table', os.path.join(DATA, 'translations', 'translations.tsv'),
         '--output-dir', work),
        ('gen-skins', '--table', os.path.join(DATA, 'skins', 'themes.tsv'),
         '--themes', os.path.join(res, 'NewThemes'), '--bubbles', os.path.join(res, 'NewBubbles')),
    ]
    for step in steps:
        result = run(*step)
        if result.returncode != 0:
            raise AssertionError('%s failed: %s' % (step[0], result.stderr))


def all_files(root):
    return sorted(os.path.relpath(os.path.join(folder, name), root)
                  for folder, _, names in os.walk(root) for name in names)


class Reproducible(unittest.TestCase):
    def test_two_runs_give_identical_bytes(self):
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            # The two runs share nothing: side by side they take the time of one.
            with ThreadPoolExecutor(max_workers=2) as pool:
                runs = [pool.submit(generate_all, root) for root in (first, second)]
                for run_done in runs:
                    run_done.result()
            files = all_files(first)
            self.assertEqual(files, all_files(second))
            self.assertGreater(len(files), 1000)
            _, mismatch, errors = filecmp.cmpfiles(first, second, files, shallow=False)
            self.assertEqual(mismatch + errors, [])


class BadRows(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def broken_copy(self, source, name, extra_line):
        """A copy of a table with one line appended; returns its path and the
        number of that line."""
        with open(source, encoding='utf-8') as handle:
            lines = handle.read().splitlines()
        lines.append(extra_line)
        path = os.path.join(self.dir, name)
        with open(path, 'w', encoding='utf-8') as handle:
            handle.write('\n'.join(lines) + '\n')
        return path, len(lines)

    def assert_fails_at(self, result, path, line, words):
        self.assertNotEqual(result.returncode, 0)
        self.assertIn('%s:%d:' % (path, line), result.stderr)
        self.assertIn(words, result.stderr)

    def test_duplicate_shortcut(self):
        path, line = self.broken_copy(
            os.path.join(DATA, 'emoticons', 'emoticons.tsv'), 'emoticons.tsv',
            'emoji\t85\t/:wx\tExtra.png\tExtra.png\t\t1F600\t-\t1F600')
        result = run('gen-emoticons', '--table', path, '--cpp', os.path.join(self.dir, 'x.cpp'))
        self.assert_fails_at(result, path, line, 'duplicate shortcut "/:wx"')
        self.assertFalse(os.path.exists(os.path.join(self.dir, 'x.cpp')))

    def test_unknown_picture_format(self):
        path, line = self.broken_copy(
            os.path.join(DATA, 'assets', 'pictures.tsv'), 'pictures.tsv',
            'Resources/images/icon/extra.bmp\t24x24\tbmp\t1\t\t')
        result = run('gen-pictures', '--table', path, '--values',
                     os.path.join(DATA, 'assets', 'picture-values.tsv'), '--list-all')
        self.assert_fails_at(result, path, line, 'unknown format "bmp"')

    def test_bad_emoji(self):
        path, line = self.broken_copy(
            os.path.join(DATA, 'emoticons', 'emoticons.tsv'), 'emoticons.tsv',
            'emoji\t85\t/:ejextra:\tExtra.png\tExtra.png\t\t1F600\t-\tsmile')
        result = run('gen-emoticons', '--table', path, '--cpp', os.path.join(self.dir, 'x.cpp'))
        self.assert_fails_at(result, path, line, 'bad emoji "smile"')

    def test_bad_look(self):
        cases = [('Resources/images/icon/extra.png\t24x24\tpng\t1\t\t\tpicture', 'unknown look'),
                 ('Resources/images/icon/extra.png\t24x24\tpng\t1\t\t', 'no look'),
                 ('Resources/images/icon/extra.png\t24x24\tpng\t1\t\t\ticon:no_such_icon',
                  'no Material icon named "no_such_icon"'),
                 ('Resources/images/icon/extra.png\t24x24\tpng\t1\t\t\tstatus:asleep',
                  'bad look "status:asleep"')]
        for extra_line, words in cases:
            with self.subTest(words):
                path, line = self.broken_copy(
                    os.path.join(DATA, 'assets', 'pictures.tsv'), 'pictures.tsv', extra_line)
                output = os.path.join(self.dir, 'out')
                result = run('gen-pictures', '--table', path, '--values',
                             os.path.join(DATA, 'assets', 'picture-values.tsv'), '--skins',
                             os.path.join(DATA, 'skins', 'themes.tsv'), '--output', output)
                self.assert_fails_at(result, path, line, words)
                self.assertFalse(os.path.exists(output))

    def test_malformed_code_point(self):
        path, line = self.broken_copy(
            os.path.join(DATA, 'iconfont', 'glyphs.tsv'), 'glyphs.tsv', 'E6G1\tbroken\t-\tclose')
        output = os.path.join(self.dir, 'font.ttf')
        result = run('gen-iconfont', '--table', path, '--output', output)
        self.assert_fails_at(result, path, line, 'malformed code point "E6G1"')
        self.assertFalse(os.path.exists(output))

    def test_unknown_material_icon(self):
        path, line = self.broken_copy(
            os.path.join(DATA, 'iconfont', 'glyphs.tsv'), 'glyphs.tsv', 'E6FE\textra\t-\tno_such_icon')
        output = os.path.join(self.dir, 'font.ttf')
        result = run('gen-iconfont', '--table', path, '--output', output)
        self.assert_fails_at(result, path, line, 'no Material icon named "no_such_icon"')
        self.assertFalse(os.path.exists(output))

    def test_missing_field(self):
        path, line = self.broken_copy(
            os.path.join(DATA, 'fonts', 'aliases.tsv'), 'aliases.tsv', 'Tahoma')
        result = run('gen-fontconfig', '--table', path, '--output', os.path.join(self.dir, 'f'))
        self.assert_fails_at(result, path, line, '1 fields, expected 2')

    def test_unknown_skin_language(self):
        path, line = self.broken_copy(
            os.path.join(DATA, 'skins', 'themes.tsv'), 'themes.tsv',
            'fr\tPackName' + '\tx' * 7)
        output = os.path.join(self.dir, 'themes')
        result = run('gen-skins', '--table', path, '--themes', output)
        self.assert_fails_at(result, path, line, 'unknown language "fr"')
        self.assertFalse(os.path.exists(output))


if __name__ == '__main__':
    unittest.main(verbosity=2)
