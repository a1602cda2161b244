// Writes zxcvbn_oracle.json: what the reference estimator (npm zxcvbn 4.4.2) says of a varied set
// of passwords. Run once by hand; CI only reads the committed output:
//   mkdir /tmp/oracle && cd /tmp/oracle && npm install zxcvbn@4.4.2
//   node <repo>/tests/stories/data/zxcvbn_oracle.mjs /tmp/oracle/node_modules > zxcvbn_oracle.json
// The reference is given the app's ranked French passwords as one more frequency list, read from
// the app's generated data: its matcher and scorer stay the reference's own.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(path.join(process.argv[2], 'x.js'));
const data = fs.readFileSync(
    path.join(path.dirname(fileURLToPath(import.meta.url)), '../../../src/stories/strength/zxcvbn/zxcvbn_data.cpp'),
    'utf8');
const french = data.match(/\{"french_passwords",\n\s*R"tsy\(([^]*?)\)tsy"\}/);
if (!french) throw new Error('no french_passwords list in the generated data');
// The matcher ranks the lists it finds when it is first loaded: the French list goes in before.
require('zxcvbn/lib/frequency_lists').french_passwords = french[1].split(',');
const scoring = require('zxcvbn/lib/scoring');
const zxcvbn = require('zxcvbn');

// Dates and recent years are measured from this year; the tests pass the same one.
const referenceYear = 2026;
scoring.REFERENCE_YEAR = referenceYear;

const chosen = [
    ' ', 'a', 'password', 'Password', 'PASSWORD', 'p@ssw0rd', 'P@$$w0rd1', 'drowssap', '123456', '1234567890',
    'qwerty', 'qwertyuiop', 'asdfghjkl', 'zxcvbn', '1qaz2wsx', 'qazwsxedc', '!QAZ@WSX', 'Qwerty123!', '147852369',
    '789456123', '963258741', 'aaaaaa', 'aaaaaaaaaaaaaaaaaaaa', 'abcabcabc', 'abcdefgh', 'zyxwvuts', 'acegikmo',
    '13579', '97531', 'ABCDEF', 'monkey', 'dragon', 'letmein', 'trustno1', 'iloveyou', 'sunshine', 'princess',
    'football', 'baseball', 'superman', 'batman', 'shadow', 'master', 'michael', 'jennifer', 'jessica', 'smith',
    'johnson', 'williams', 'Elizabeth', 'alexander', 'correcthorsebatterystaple', 'Tr0ub4dor&3', 'tr0ub4dour&3',
    'correct horse battery staple', 'coRrecth0rseba++ery9.23.2007staple$', 'neverforget13/3/1997', 'D0g..................',
    'abcdefghijk987654321', 'neverforget', '13/3/1997', '1/1/2000', '2016', '1999', '20151231', '311299',
    '12.12.12', '2001-09-11', 'summer2018', 'winter2025', 'spring1985!', 'Julie1987', 'marie2002', 'soleil',
    'bonjour', 'azerty', 'azertyuiop', 'motdepasse', 'chocolat', 'doudou', 'loulou', 'nicolas', 'camille',
    'je t aime', 'iloveyou!!!', 'ILoveYou', 'LetMeIn123', 'Monkey!', 'dragon2020', 'Qwertyuiop1', 'zaq12wsx',
    '0987654321', '!@#$%^&*()', ')(*&^%$#@!', 'asdf;lkj', '\\][poiuy', 'ytrewq', 'yxcvbnm', 'qwertz', 'wertyuio',
    'rosebud', 'Rosebud', 'ROSEBUD', 'duburose', 'R0$38uD', 'elephant', 'Elephant42', '3l3ph4nt', 'tnahpele',
    'mississippi', 'bananabanana', 'xkcd', 'xkcd936', 'ab', 'abc', 'abcd', 'z', '7', '00', '000000', '111111',
    '123123', '121212', '112233', 'aabbcc', 'abab', 'zxzxzx', 'hello world', 'Hello, World!', 'tessaly', 'quorvel',
    'Tessaly2026!', 'Quorvel-Vault', 'Correct-Horse-Battery', 'abandon-ability-able-about', 'fromage de chèvre',
    'mot de passe', 'écureuil', 'Ça va?', 'naïveté', 'пароль', 'パスワード', '密码123', 'contraseña', 'über1234',
    'Ünïcödé', '😀😀😀', 'p4$$w0rd😀', 'jvFz4L2p', 'Xk9#mQ2$vL8!', 'h7G!k2@pQz', 'M3rc3d3s-B3nz', 'l0ngP@ssphr4s3',
    'zaq1@WSX', 'Aa123456', 'Abcd1234', 'Passw0rd!', 'Welcome1', 'welcome123', 'admin', 'administrator', 'root',
    'toor', 'guest', 'changeme', 'default', 'letmein!', 'opensesame', 'open sesame', 'starwars', 'StarWars1977',
    'harrypotter', 'hogwarts', 'gandalf', 'frodo1', 'pokemon', 'pikachu', 'minecraft', 'fortnite2019',
    'aabaabaab', 'abababab1', 'xyzxyzxyzxyz', 'abcabcabcX', '12-25-1999', '1999.12.31', '25 12 1999', '2000_01_01x',
    '8/8/88', '1.1.1', '(){}[]<>', 'l33tsp34k', '4dm1n1str4t0r', '$ecur1ty', 'zxcvbnm,./', 'qwe123asd',
    'mot\nde passe', 'Ab1!'.repeat(15), 'àéîõü', 'ÉCOLE', 'PaSsWoRd', 'passwordpassword', 'drowssap123',
    '1q2w3e4r5t', '7410852963', '+-*/', 'm1ss1ss1pp1', 'superman1938', 'batman&robin', 'Mot2Passe!',
    // Common French passwords, as typed and varied.
    'grenouille', 'Grenouille', 'GRENOUILLE', 'grenouille1', 'gr3n0uille', 'elliuonerg', 'grenouille2024',
    'jetaime', 'marseille', 'chouchou', 'motdepasse1', 'liberté', 'Liberté!', 'nicolas1', 'Soleil2024',
    'bonjourbonjour', 'azerty123', 'poussin', 'coucou', 'loulou13', 'doudou75', 'chouchou!', 'cestmoi',
    'ma puce', 'fripouille', 'grenouillegrenouille', 'jetaimemonamour', 'Marseille13',
];

// Deterministic pseudo-random extras: random characters of several alphabets and lengths.
let seed = 20261214;
const next = () => ((seed = (seed * 1103515245 + 12345) % 2147483648), seed);
const alphabets = [
    'abcdefghijklmnopqrstuvwxyz',
    'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXZ1234567890',
    'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXZ1234567890~!@#$%^&*,=?._+-(){}[]|:;<>/\\',
    '0123456789',
];
const randoms = [];
for (let n = 0; n < 40; n++) {
    const alphabet = alphabets[n % alphabets.length];
    const length = 3 + (next() % 20);
    let text = '';
    for (let k = 0; k < length; k++) text += alphabet[next() % alphabet.length];
    randoms.push(text);
}

const withInputs = [
    ['tessaly2026', ['Tessaly', 'Quorvel']],
    ['quorvelquorvel', ['Tessaly', 'Quorvel']],
    ['jdupont1984', ['example.com', 'Jean Dupont', 'jdupont']],
    ['examplecom!', ['example.com', 'Example', 'me']],
    ['mybank-secret', ['mybank', 'secret', 'mybank']],
];

const entries = [];
const record = (password, userInputs) => {
    const result = zxcvbn(password, userInputs);
    const seq = result.sequence;
    let longest = seq[0];
    for (const match of seq.slice(1)) if (match.token.length > longest.token.length) longest = match;
    entries.push({
        password,
        user_inputs: userInputs,
        guesses: result.guesses,
        guesses_log10: result.guesses_log10,
        score: result.score,
        warning: result.feedback.warning,
        suggestions: result.feedback.suggestions,
        longest_pattern: longest ? longest.pattern : null,
        sequence: seq.map((m) => [m.pattern, m.i, m.j]),
    });
};
for (const password of [...chosen, ...randoms]) record(password, []);
for (const [password, inputs] of withInputs) record(password, inputs);
process.stdout.write(JSON.stringify({ reference_year: referenceYear, entries }, null, 1) + '\n');
