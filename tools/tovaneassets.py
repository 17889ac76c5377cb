"""Shared pieces of the asset generators (tools/gen-*): reading the reviewed
tables in data/ with errors that name file and line, the emoticon sets'
folders and picture sizes, and writing files byte-identically across runs."""

import os
import re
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
                    'ours', 'emoji']
OURS_VALUES = {'-', 'image', 'showimage', 'explain', 'shortcode'}


def read_emoticons(path):
    """The emoticon table, checked: known set, positions 1.. in order (0.. for
    the classic set), shortcuts unique over all sets, pictures with a known
    format, a hexadecimal shortcode in the emoji set only, an emoji column of
    upper-case code points joined by "-" (or "-": a drawn face)."""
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
        if row['emoji'] != '-' and not re.fullmatch(r'[0-9A-F]{2,6}(-[0-9A-F]{2,6})*',
                                                    row['emoji']):
            raise DataError(where + 'bad emoji "%s" (upper-case hexadecimal code points, '
                            'or "-")' % row['emoji'])
        ours = set(row['ours'].split(','))
        if not ours <= OURS_VALUES:
            raise DataError(where + 'unknown "ours" value "%s"' % row['ours'])
    return rows


PICTURE_FORMATS = {'.png': 'png', '.gif': 'gif', '.jpg': 'jpg', '.jpeg': 'jpg', '.webp': 'webp'}


def emoticon_pictures(rows):
    """(path relative to the program folder, size, format, frames, look) of every set
    picture, each once: animated pictures (GIF, WebP) have two frames; the look is
    the row's emoji, else a drawn face."""
    pictures = {}
    for _, row in rows:
        _, folder, _, size = EMOTICON_SET_BY_KEY[row['set']]
        for column in ('image', 'showimage'):
            name = row[column]
            fmt = PICTURE_FORMATS[os.path.splitext(name)[1].lower()]
            frames = 2 if fmt in ('gif', 'webp') else 1
            look = 'emoticon' if row['emoji'] == '-' else 'emoticon:' + row['emoji']
            pictures.setdefault('Resources/' + folder + '/' + name, (size, fmt, frames, look))
    return [(path,) + value for path, value in sorted(pictures.items())]


# Material Design Icons (Debian fonts-material-design-icons-iconfont): the font
# and its CSS list of names and code points.
MATERIAL_FONT = '/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf'
MATERIAL_CSS = '/usr/share/fonts-material-design-icons-iconfont/css/material-design-icons.css'
MATERIAL_PACKAGE = 'fonts-material-design-icons-iconfont'
EMOJI_FONT = '/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf'
EMOJI_PACKAGE = 'fonts-noto-color-emoji'


def require_file(path, package, tool):
    if not os.path.isfile(path):
        fail('%s: %s is missing: install the Debian package %s (tools/install-deps)'
             % (tool, path, package))
    return path


def material_code_points(tool):
    """{icon name: code point} from the package's CSS (".material-icons.<name>:before
    { content: "\\eXXX"; }"; names starting with a digit carry a "_" there)."""
    import re
    with open(require_file(MATERIAL_CSS, MATERIAL_PACKAGE, tool), encoding='utf-8') as handle:
        text = handle.read()
    points = {}
    for name, code in re.findall(r'\.material-icons\.([a-z0-9_]+):before\s*\{\s*content:\s*'
                                 r'"\\([0-9a-fA-F]+)"', text):
        points[name[1:] if name[0] == '_' and name[1:2].isdigit() else name] = int(code, 16)
    return points


# The skins' colours the pictures are drawn in. The three colour themes are
# defined in code (src/controls/skinchange/colourthemes.cpp); the personality
# themes come from data/skins/themes.tsv.
COLOUR_THEMES = {
    'ThemeGreen': {'theme': '#34BB9C', 'left_begin': '#34BB9C', 'left_end': '#34BB9C',
                   'nail_bg': '#ebfaeb'},
    'ThemeBlue': {'theme': '#2b83fd', 'left_begin': '#2b83fd', 'left_end': '#2b83fd',
                  'nail_bg': '#d8ebfb'},
    'ThemeGrey': {'theme': '#41B24E', 'left_begin': '#3c3d40', 'left_end': '#3c3d40',
                  'nail_bg': '#ebfaeb'},
}
DEFAULT_SKIN = {'chat': '#f7f7f7', 'normal_left': '#ffffff', 'normal_right': '#f7f7f7',
                'icon_normal': '#ffffff', 'icon_press': '#ffffff', 'select': '#eeeff1'}
SKIN_KEYS = {
    'colorlist.ThemeColor.color': 'theme',
    'colorlist.MainWidgetLeftColor.colorBegin': 'left_begin',
    'colorlist.MainWidgetLeftColor.colorEnd': 'left_end',
    'colorlist.ChatWidgetBGColor.color': 'chat',
    'colorlist.NormalWidgetLeftColor.color': 'normal_left',
    'colorlist.NormalWidgetRightColor.color': 'normal_right',
    'colorlist.ListColor.selectcolor': 'select',
    'colorlist.MainWidgetIconColor.normalcolor': 'icon_normal',
    'colorlist.MainWidgetIconColor.presscolor': 'icon_press',
    'colorlist.NailMsgColor.colorBG': 'nail_bg',
}


def skin_colours(themes_table):
    """{theme id: {role: '#rrggbb'}} for every colour and personality theme."""
    header = None
    with open(themes_table, encoding='utf-8') as handle:
        for line in handle:
            if line.startswith('# files\tkey\t'):
                header = line.rstrip('\n')[2:].split('\t')
                break
    if not header:
        raise DataError('%s: no "# files<TAB>key<TAB>..." header line' % themes_table)
    skins = {name: dict(DEFAULT_SKIN, **colours) for name, colours in COLOUR_THEMES.items()}
    for pack in header[2:]:
        skins.setdefault(pack, dict(DEFAULT_SKIN, **COLOUR_THEMES['ThemeGreen']))
    for number, row in read_table(themes_table, header):
        role = SKIN_KEYS.get(row['key'])
        if row['files'] != '*' or not role:
            continue
        for pack in header[2:]:
            value = row[pack]
            if value == '-':
                continue
            if not (len(value) == 7 and value[0] == '#'):
                raise DataError('%s:%d: bad colour "%s"' % (themes_table, number, value))
            skins[pack][role] = value.lower()
    return skins
