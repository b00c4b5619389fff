s = ''
for i in range(1, 300001):
    s += str(i % 10)
n = 0
for i in range(len(s)):
    if s[i] == '7': n += 1
k = 0
for i in range(300000):
    k += ord(s[i]) - 48
print(len(s), n, k)
