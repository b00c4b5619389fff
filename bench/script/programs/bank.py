s = ''
for i in range(1, 300001):
    campo = str(i)
    s += campo + ';'
    s += 'CLIENTE ' + campo + ';'
    s += str(i % 97) + ';' + 'S' + ';'
    s += '\n'
n = 0
for c in s:
    if c == ';':
        n += 1
print(len(s), n)
