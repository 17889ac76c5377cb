"""Shared pieces of the asset generators (tools/gen-*): reading the reviewed
tables in data/ with errors that name file and line, the emoticon sets'
folders and picture sizes, and writing files byte-identically across runs."""

import os
import sys


class DataError(Exception):
    """A fault in a data table; the message starts with "file:line: "."""


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def require_module(module, package):
    """Imports a module the generator needs; stops naming its Debian package."""
    try:
        return __import__(module)
    except ImportError:
        fail('%s: the Python module "%s" is missing: install the Debian package %s '
             '(tools/install-deps)' % (os.path.basename(sys.argv[0]), module, package))


def read_table(path, columns, min_columns=None):
    """Rows of a tab-separated table as (line number, dict). Lines starting with
    "#" and empty lines are skipped; a row with too few or too many fields is
    an error naming the file and line."""
    rows = []
    min_columns = len(columns) if min_columns is None else min_columns
    with open(path, encoding='utf-8') as handle:
        for number, line in enumerate(handle, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            fields = line.split('\t')
            if not min_columns <= len(fields) <= len(columns):
                raise DataError('%s:%d: %d fields, expected %d (%s)'
                                % (path, number, len(fields), len(columns), ', '.join(columns)))
            fields += [''] * (len(columns) - len(fields))
            rows.append((number, dict(zip(columns, fields))))
    return rows


def write_if_changed(path, data):
    """Writes bytes (or UTF-8 text) only when the content differs, so a rerun
    leaves unchanged files and their times alone."""
    if isinstance(data, str):
        data = data.encode('utf-8')
    try:
        with open(path, 'rb') as handle:
            if handle.read() == data:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path) or '.', exist_ok=True)
    tmp = path + '.tmp'
    with open(tmp, 'wb') as handle:
        handle.write(data)
    os.replace(tmp, path)


def build_epoch():
    """The fixed time of generated files (SOURCE_DATE_EPOCH, else 0)."""
    try:
        return int(os.environ.get('SOURCE_DATE_EPOCH', '0'))
    except ValueError:
        return 0


# The built-in emoticon sets: key, folder under Resources, set file name
# prefix (none for the emoji set) and picture size in pixels.
EMOTICON_SETS = [
    ('lumexemotion', 'Emotion', 'Emotcion_', 40),
    ('classicemotion', 'Emotion/classic', 'ClassicEmotcion_', 120),
    ('dragonballemotion', 'Emotion/dragonball', 'DragonBallEmotcion_', 120),
    ('smalllionemotion', 'Emotion/kelion', 'LionEmotcion_', 120),
    ('mavroemotion', 'Emotion/mavro', 'MavroEmotcion_', 120),
    ('emoji', 'Emotion/emoji', None, 49),
    ('lionarriveemotion', 'Emotion/lionarrive', 'LionArriveEmotcion_', 120),
    ('pelemojiemotion', 'Emotion/pelemoji', 'peloraEmojiEmotcion_', 40),
]
EMOTICON_SET_BY_KEY = {entry[0]: entry for entry in EMOTICON_SETS}
SET_FILE_LANGUAGES = ['zh_CN', 'zh_TW', 'ja', 'uk']
EMOTICON_COLUMNS = ['set', 'position', 'shortcut', 'image', 'showimage', 'explain', 'shortcode',
                    'ours']
OURS_VALUES = {'-', 'image', 'showimage', 'explain', 'shortcode'}


def read_emoticons(path):
    """The emoticon table, checked: known set, positions 1.. in order (0.. for
    the classic set), shortcuts unique over all sets, pictures with a known
    format, a hexadecimal shortcode in the emoji set only."""
    rows = read_table(path, EMOTICON_COLUMNS)
    seen_shortcuts = {}
    next_position = {}
    for number, row in rows:
        where = '%s:%d: ' % (path, number)
        key = row['set']
        if key not in EMOTICON_SET_BY_KEY:
            raise DataError(where + 'unknown set "%s"' % key)
        first = 0 if key == 'classicemotion' else 1
        expected = next_position.get(key, first)
        if row['position'] != str(expected):
            raise DataError(where + 'position %s, expected %d' % (row['position'], expected))
        next_position[key] = expected + 1
        shortcut = row['shortcut']
        if not shortcut.startswith('/:'):
            raise DataError(where + 'shortcut "%s" does not start with "/:"' % shortcut)
        if shortcut in seen_shortcuts:
            raise DataError(where + 'duplicate shortcut "%s" (first on line %d)'
                            % (shortcut, seen_shortcuts[shortcut]))
        seen_shortcuts[shortcut] = number
        for column in ('image', 'showimage'):
            name = row[column]
            if os.path.splitext(name)[1].lower() not in PICTURE_FORMATS or '/' in name:
                raise DataError(where + 'unknown picture format or bad name "%s"' % name)
        if key == 'emoji':
            try:
                int(row['shortcode'], 16)
            except ValueError:
                raise DataError(where + 'bad shortcode "%s"' % row['shortcode'])
        elif row['shortcode']:
            raise DataError(where + 'a shortcode outside the emoji set')
        ours = set(row['ours'].split(','))
        if not ours <= OURS_VALUES:
            raise DataError(where + 'unknown "ours" value "%s"' % row['ours'])
    return rows


PICTURE_FORMATS = {'.png': 'png', '.gif': 'gif', '.jpg': 'jpg', '.jpeg': 'jpg', '.webp': 'webp'}


def emoticon_pictures(rows):
    """(path relative to the program folder, size, format, frames) of every set picture,
    each once: animated pictures (GIF, WebP) have two frames."""
    pictures = {}
    for _, row in rows:
        _, folder, _, size = EMOTICON_SET_BY_KEY[row['set']]
        for column in ('image', 'showimage'):
            name = row[column]
            fmt = PICTURE_FORMATS[os.path.splitext(name)[1].lower()]
            frames = 2 if fmt in ('gif', 'webp') else 1
            pictures.setdefault('Resources/' + folder + '/' + name, (size, fmt, frames))
    return [(path,) + value for path, value in sorted(pictures.items())]
